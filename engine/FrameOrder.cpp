#include "engine/FrameOrder.h"

#include <algorithm>

namespace {
bool EdgeSelected(const FaceFrame& f) { return f.mnEdge && f.mnEdge->GetFlag(MN_SEL); }
}  // namespace

bool SelectedEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return EdgeSelected(a) && !EdgeSelected(b); }

bool LoopOrderFirst(const FaceFrame& a, const FaceFrame& b) {
    return a.orderKey >= 0 && (b.orderKey == -1 || b.orderKey > a.orderKey);
}

bool LongerEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength > b.edgeLength; }
bool ShorterEdgeFirst(const FaceFrame& a, const FaceFrame& b) { return a.edgeLength < b.edgeLength; }

bool TouchesSelectedVertex(const FaceFrame& f) {
    if (!f.mnEdge || !f.verts) return false;
    return f.verts[f.mnEdge->v1].GetFlag(MN_SEL) || f.verts[f.mnEdge->v2].GetFlag(MN_SEL);
}

void OrderFrames(std::vector<FaceFrame>& frames, bool haveLoopEdges, bool loop, int lengthRule) {
    if (haveLoopEdges) {
        std::stable_sort(frames.begin(), frames.end(), LoopOrderFirst);
    } else {
        std::stable_sort(frames.begin(), frames.end(), SelectedEdgeFirst);
    }
    if (loop) return;
    const auto blockEnd = std::find_if(frames.begin(), frames.end(), [](const FaceFrame& f) { return !EdgeSelected(f); });
    auto byLength = lengthRule == 1 ? LongerEdgeFirst : ShorterEdgeFirst;
    std::stable_sort(frames.begin(), blockEnd, byLength);
    std::stable_sort(blockEnd, frames.end(), byLength);
}

void MoveGlobalFrameFirst(std::vector<FaceFrame>& frames) {
    const auto it = std::find_if(frames.begin(), frames.end(), TouchesSelectedVertex);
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
