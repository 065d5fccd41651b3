// The floods: from one frame, unfold the neighbouring frames' faces next to it, then theirs.
// Both walk with an explicit stack in the order of a depth-first recursion, so long strips of
// faces cannot exhaust the call stack.
#include "engine/EvalScratch.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/Unfold.h"

#include <algorithm>

namespace {

struct FloodStep {
    explicit FloodStep(int f) : frame(f) {}
    int frame;
    int next = 0;                 // next record to scan (or next candidate)
    std::vector<std::pair<int, int>> candidates;  // neighbouring (frame, face), when not scanning all
    bool listed = false;          // candidates filled
    std::vector<int> remembered;  // records joined by the scan, flooded from after it
    size_t nextRemembered = 0;
};

}  // namespace

void Kelvane::IndexFramesByFace(const MNMesh& mesh) {
    std::vector<int>& of = Scratch().frameOfFace;
    of.assign(static_cast<size_t>(mesh.FNum()), -1);
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const int f = frames[i].face;
        if (f >= 0 && f < mesh.FNum() && of[f] < 0) of[f] = i;
    }
}

void Kelvane::NeighbourFrames(const MNMesh& mesh, int frame, std::vector<std::pair<int, int>>& out) const {
    // The frames of the faces across the face's edges, in frame order: the frames a scan of every
    // record would find sharing an edge with it.
    out.clear();
    const std::vector<int>& of = scratch_->frameOfFace;
    const int face = frames[frame].face;
    for (int e : mesh.f[face].edg) {
        if (e < 0 || e >= mesh.ENum()) continue;
        for (int g : {mesh.e[e].f1, mesh.e[e].f2}) {
            if (g < 0 || g >= mesh.FNum() || g == face) continue;
            const int j = of[g];
            if (j >= 0 && j != frame) out.emplace_back(j, g);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Kelvane::FloodUnfold(MNMesh& mesh, int k) {
    const int n = static_cast<int>(frames.size());
    if (k < 0 || k >= n) return;
    mesh.f[frames[k].face].SetFlag(MESH_DONE);
    // Each step's joined records sit in one shared list, after those of the steps below it: a
    // step's whole scan runs before any deeper flood, so its range stays put until it ends.
    struct Step {
        int frame, face;
        bool scanned;
        size_t begin, end, next;  // its joined records in `joined`
    };
    std::vector<std::pair<int, int>> neighbours;  // (frame, its face)
    std::vector<std::pair<int, int>> joined;      // (frame, its face)
    std::vector<Step> stack{{k, frames[k].face, false, 0, 0, 0}};
    while (!stack.empty()) {
        Step& top = stack.back();
        if (!top.scanned) {
            const int s = top.face;
            top.begin = joined.size();
            if (!literalScans) NeighbourFrames(mesh, top.frame, neighbours);
            const int count = literalScans ? n : static_cast<int>(neighbours.size());
            for (int c = 0; c < count; ++c) {
                const int i = literalScans ? c : neighbours[c].first;
                if (i == top.frame) continue;
                const int f = literalScans ? frames[i].face : neighbours[c].second;
                if (mesh.f[f].GetFlag(MESH_DONE)) continue;
                const int edge = SharedEdge(mesh, s, f);
                if (edge < 0) continue;
                joined.emplace_back(i, f);
                UnfoldFaceAcross(mesh, mapCh, s, f, edge);
                mesh.f[f].SetFlag(MESH_DONE);
            }
            top.end = joined.size();
            top.next = top.begin;
            top.scanned = true;
        }
        if (top.next < top.end) {
            const auto [r, face] = joined[top.next++];
            mesh.f[face].SetFlag(MESH_DONE);
            stack.push_back({r, face, false, 0, 0, 0});
        } else {
            joined.resize(top.begin);
            stack.pop_back();
        }
    }
}

void Kelvane::FloodUnfoldByGroup(MNMesh& mesh, int k) {
    const int n = static_cast<int>(frames.size());
    if (k < 0 || k >= n) return;
    std::vector<FloodStep> stack{FloodStep(k)};
    while (!stack.empty()) {
        FloodStep& top = stack.back();
        const FaceFrame& s = frames[top.frame];
        if (!literalScans && !top.listed) {
            NeighbourFrames(mesh, top.frame, top.candidates);
            top.listed = true;
        }
        const int count = literalScans ? n : static_cast<int>(top.candidates.size());
        if (top.next < count) {
            const int ci = literalScans ? top.next++ : top.candidates[top.next++].first;
            if (ci == top.frame) continue;
            const FaceFrame& c = frames[ci];
            if (c.edge == s.edge && c.edge >= 0 && mesh.e[c.edge].GetFlag(MN_SEL)) continue;
            const MNFace& cf = mesh.f[c.face];
            if (cf.GetFlag(MN_DEAD) || cf.GetFlag(MESH_DONE)) continue;
            int ia = 0, ib = 0;
            if (!CommonFaceVertex(mesh.f[s.face], cf, ia, ib)) continue;
            const int edge = SharedEdge(mesh, s.face, c.face);
            if (edge < 0) continue;
            const bool faceTest = parallelFace && IsParallel(s.normal, c.normal, trshFace, true);
            const bool edgeTest = parallel && IsParallel(s.axisX, c.axisX, trsh, false);
            const bool smoothTest = MatchSmoothGroups(mesh.f[s.face], cf);
            const bool joins = condition != 0 ? (faceTest || edgeTest || smoothTest)
                                              : ((faceTest || !parallelFace) && (edgeTest || !parallel) &&
                                                 (smoothTest || !bySmooth));
            if (!joins) continue;
            mesh.f[c.face].SetFlag(MESH_DONE);
            UnfoldFaceAcross(mesh, mapCh, s.face, c.face, edge);
            top.remembered.push_back(ci);
            // "Progressive" floods from the joined face at once, before the scan goes on.
            if (progressiveContinuity) stack.emplace_back(ci);
            continue;
        }
        if (top.nextRemembered < top.remembered.size()) {
            const int r = top.remembered[top.nextRemembered++];
            stack.emplace_back(r);
        } else {
            stack.pop_back();
        }
    }
}
