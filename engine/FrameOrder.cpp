#include "engine/FrameOrder.h"

#include <algorithm>
#include <numeric>

namespace {
bool EdgeSelected(const MNMesh& mesh, const FaceFrame& f) {
    return f.edge >= 0 && f.edge < mesh.ENum() && mesh.e[f.edge].GetFlag(MN_SEL);
}
}  // namespace

bool SelectedEdgeFirst(const MNMesh& mesh, const FaceFrame& a, const FaceFrame& b) {
    return EdgeSelected(mesh, a) && !EdgeSelected(mesh, b);
}

bool LoopOrderFirst(const FaceFrame& a, const FaceFrame& b) {
    return a.orderKey >= 0 && (b.orderKey == -1 || b.orderKey > a.orderKey);
}

bool LongerEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength > b.edgeLength; }
bool ShorterEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength < b.edgeLength; }

bool TouchesSelectedVertex(const MNMesh& mesh, const FaceFrame& f) {
    if (f.edge < 0 || f.edge >= mesh.ENum()) return false;
    const MNEdge& e = mesh.e[f.edge];
    return mesh.v[e.v1].GetFlag(MN_SEL) || mesh.v[e.v2].GetFlag(MN_SEL);
}

void OrderFrames(const MNMesh& mesh, std::vector<FaceFrame>& frames, bool haveLoopEdges, bool loop, int lengthRule) {
    // The records are large: sort their positions, then move each record once.
    std::vector<int> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    auto by = [&](bool (*before)(const FaceFrame&, const FaceFrame&)) {
        return [&frames, before](int a, int b) { return before(frames[a], frames[b]); };
    };
    if (haveLoopEdges)
        std::stable_sort(order.begin(), order.end(), by(LoopOrderFirst));
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return SelectedEdgeFirst(mesh, frames[a], frames[b]); });
    if (!loop) {
        const auto blockEnd =
            std::find_if(order.begin(), order.end(), [&](int i) { return !EdgeSelected(mesh, frames[i]); });
        auto byLength = by(lengthRule == 1 ? LongerEdgeFirst : ShorterEdgeFirst);
        std::stable_sort(order.begin(), blockEnd, byLength);
        std::stable_sort(blockEnd, order.end(), byLength);
    }
    std::vector<FaceFrame> sorted;
    sorted.reserve(frames.size());
    for (int i : order) sorted.push_back(std::move(frames[i]));
    frames.swap(sorted);
}

void FramePassOrder(const std::vector<FrameSortKey>& keys, bool haveLoopEdges, bool loop, int lengthRule,
                    std::vector<int>& order) {
    // The comparisons of OrderFrames, on the keys.
    order.resize(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const FrameSortKey* k = keys.data();
    if (haveLoopEdges)
        std::stable_sort(order.begin(), order.end(), [k](int a, int b) {
            return k[a].orderKey >= 0 && (k[b].orderKey == -1 || k[b].orderKey > k[a].orderKey);
        });
    else
        std::stable_sort(order.begin(), order.end(),
                         [k](int a, int b) { return k[a].edgeSelected && !k[b].edgeSelected; });
    if (loop) return;
    const auto blockEnd = std::find_if(order.begin(), order.end(), [k](int i) { return !k[i].edgeSelected; });
    if (lengthRule == 1) {
        auto longer = [k](int a, int b) { return k[a].edgeLength > k[b].edgeLength; };
        std::stable_sort(order.begin(), blockEnd, longer);
        std::stable_sort(blockEnd, order.end(), longer);
    } else {
        auto shorter = [k](int a, int b) { return k[a].edgeLength < k[b].edgeLength; };
        std::stable_sort(order.begin(), blockEnd, shorter);
        std::stable_sort(blockEnd, order.end(), shorter);
    }
}

void MoveGlobalFrameFirst(const MNMesh& mesh, std::vector<FaceFrame>& frames) {
    const auto it =
        std::find_if(frames.begin(), frames.end(), [&](const FaceFrame& f) { return TouchesSelectedVertex(mesh, f); });
    if (it != frames.end()) std::rotate(frames.begin(), it, it + 1);
}

void GrowFaceBox2D(const MNMesh& mesh, int face, const Matrix3& tm, Point3& min, Point3& max) {
    for (int v : mesh.f[face].vtx) {
        const Point3 p = mesh.P(v) * tm;
        if (min.x > p.x) min.x = p.x;
        if (min.y > p.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
}
