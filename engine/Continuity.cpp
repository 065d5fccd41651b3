// Continuity: from a frame, walk to the best neighbouring frame under the conditions of "Level",
// align its coordinates to the current face and go on from it, depth first.
#include "engine/EvalScratch.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"

#include <algorithm>
#include <cmath>

namespace {

// A candidate kept for one priority.
struct Slot {
    int frame = -1;
    int cornerA = -1, cornerB = -1;
    int edge = -1;
    bool exact = false;
};

}  // namespace

int Kelvane::ConditionPriority(char c) const {
    const auto pos = levels.find(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int Kelvane::FindContinuityNeighbour(MNMesh& mesh, int a, int& sharedEdge, int& cornerA, int& cornerB,
                                     int& priority) {
    priority = -1;
    Slot slots[4];
    const FaceFrame& A = frames[a];
    const MNFace& fa = mesh.f[A.face];
    const float t = continuityThreshold;
    int prio[7];
    for (int k = 0; k < 7; ++k) {
        const int p = ConditionPriority(static_cast<char>('0' + k));
        prio[k] = p >= 0 && p <= 3 ? p : -1;
    }
    const int n = static_cast<int>(frames.size());
    // Candidates in frame order: every frame, or, with the index built, those sharing a vertex.
    const bool indexed = scratch_ && scratch_->continuityIndexed;
    std::vector<int>* candidateList = nullptr;
    if (indexed) {
        EvalScratch& sc = *scratch_;
        std::vector<int>& candidates = sc.neighbourCandidates;
        candidates.clear();
        const int vn = static_cast<int>(sc.vertexFrameStart.size()) - 1;
        for (int v : fa.vtx)
            if (v >= 0 && v < vn)
                candidates.insert(candidates.end(), sc.vertexFrames.begin() + sc.vertexFrameStart[v],
                                  sc.vertexFrames.begin() + sc.vertexFrameStart[v + 1]);
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        candidateList = &candidates;
    }
    const int count = indexed ? static_cast<int>(candidateList->size()) : n;
    for (int ci = 0; ci < count; ++ci) {
        const int i = indexed ? (*candidateList)[ci] : ci;
        // Only the face and orienting edge of a candidate are read: from the compact copy when
        // indexed, so the search does not pull in every candidate's whole record.
        struct {
            int face, edge;
        } B{};
        if (indexed) B = {scratch_->frameFace[i], scratch_->frameEdge[i]};
        else B = {frames[i].face, frames[i].edge};
        if (i == a || mesh.f[B.face].GetFlag(MESH_DONE)) continue;
        const MNFace& fb = mesh.f[B.face];
        const int e = SharedEdge(mesh, A.face, B.face);
        // Corners of a joining vertex in both faces; false when either face lacks it.
        auto corners = [&](int v, int& ca, int& cb) {
            if (v < 0) return false;
            ca = FaceVertexIndex(mesh, A.face, v);
            cb = FaceVertexIndex(mesh, B.face, v);
            return ca >= 0 && cb >= 0;
        };
        auto found = [&](int p, int ca, int cb, bool exact) {
            if (p == 0) {
                sharedEdge = e;
                cornerA = ca;
                cornerB = cb;
                priority = 0;
                return true;
            }
            slots[p] = {i, ca, cb, e, exact};
            return false;
        };
        int ca = -1, cb = -1;
        // '0': selected edges of the two faces meet.
        if (prio[0] >= 0 && e >= 0 && e != A.edge && e != B.edge) {
            for (int ea : fa.edg) {
                if (!mesh.e[ea].GetFlag(MN_SEL)) continue;
                for (int eb : fb.edg) {
                    if (eb == ea || !mesh.e[eb].GetFlag(MN_SEL)) continue;
                    if (!corners(SharedVertex(mesh, ea, eb), ca, cb)) continue;
                    if (found(prio[0], ca, cb, false)) return i;
                }
            }
        }
        // '1': the shared edge is, or runs parallel to, an orienting edge.
        if (prio[1] >= 0 && e >= 0) {
            const bool holds = e == A.edge || e == B.edge || (A.edge >= 0 && EdgesParallel(mesh, e, A.edge, t)) ||
                               (B.edge >= 0 && EdgesParallel(mesh, e, B.edge, t));
            if (holds) {
                if (!corners(mesh.e[e].v1, ca, cb)) continue;
                if (found(prio[1], ca, cb, false)) return i;
            }
        }
        // '2': the orienting edges meet.
        if (prio[2] >= 0 && A.edge >= 0 && B.edge >= 0 && corners(SharedVertex(mesh, A.edge, B.edge), ca, cb))
            if (found(prio[2], ca, cb, false)) return i;
        // '3': an edge of A's face meets B's orienting edge; B's orienting edge itself is exact.
        if (prio[3] >= 0 && B.edge >= 0) {
            Slot& slot = slots[prio[3]];
            for (int ea : fa.edg) {
                if (!corners(SharedVertex(mesh, ea, B.edge), ca, cb)) continue;
                if (ea == B.edge) {
                    slot = {i, ca, cb, e, true};
                    break;
                }
                if (slot.frame >= 0 && slot.exact) break;
                slot = {i, ca, cb, e, false};
            }
        }
        // '4': an edge of B's face meets A's orienting edge; A's orienting edge itself is exact.
        if (prio[4] >= 0 && A.edge >= 0) {
            Slot& slot = slots[prio[4]];
            for (int eb : fb.edg) {
                if (!corners(SharedVertex(mesh, A.edge, eb), ca, cb)) continue;
                if (eb == A.edge) {
                    slot = {i, ca, cb, e, true};
                    break;
                }
                if (slot.frame >= 0 && slot.exact) break;
                slot = {i, ca, cb, e, false};
            }
        }
        // '5': the faces share a vertex.
        if (prio[5] >= 0) {
            for (int ea : fa.edg)
                for (int eb : fb.edg) {
                    if (!corners(SharedVertex(mesh, ea, eb), ca, cb)) continue;
                    if (found(prio[5], ca, cb, false)) return i;
                }
        }
        // '6': B's face holds A's orienting edge or one parallel to it.
        if (prio[6] >= 0 && e >= 0 && A.edge >= 0 && FaceHasParallelEdge(mesh, A.edge, B.face, t)) {
            if (!corners(mesh.e[e].v1, ca, cb)) continue;
            if (found(prio[6], ca, cb, false)) return i;
        }
    }
    for (int p = 0; p < 4; ++p) {
        if (slots[p].frame < 0) continue;
        sharedEdge = slots[p].edge;
        cornerA = slots[p].cornerA;
        cornerB = slots[p].cornerB;
        priority = p;
        return slots[p].frame;
    }
    return -1;
}

void Kelvane::IndexFramesByVertex(const MNMesh& mesh) {
    EvalScratch& sc = Scratch();
    const int vn = mesh.VNum();
    sc.vertexFrameStart.assign(static_cast<size_t>(vn) + 1, 0);
    for (const FaceFrame& fr : frames)
        for (int v : mesh.f[fr.face].vtx)
            if (v >= 0 && v < vn) ++sc.vertexFrameStart[v + 1];
    for (int v = 0; v < vn; ++v) sc.vertexFrameStart[v + 1] += sc.vertexFrameStart[v];
    sc.vertexFrames.resize(static_cast<size_t>(sc.vertexFrameStart[vn]));
    // Filled in frame order, so each vertex's frames stay in ascending order.
    std::vector<int>& next = sc.neighbourCandidates;
    next.assign(sc.vertexFrameStart.begin(), sc.vertexFrameStart.end() - 1);
    for (int i = 0; i < static_cast<int>(frames.size()); ++i)
        for (int v : mesh.f[frames[i].face].vtx)
            if (v >= 0 && v < vn) sc.vertexFrames[next[v]++] = i;
    sc.frameFace.resize(frames.size());
    sc.frameEdge.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        sc.frameFace[i] = frames[i].face;
        sc.frameEdge[i] = frames[i].edge;
    }
    sc.continuityIndexed = true;
}

void Kelvane::AlignNeighbour(MNMesh& mesh, int a, int b, int cornerA, int cornerB) {
    MNMap* map = mesh.M(mapCh);
    FaceFrame& A = frames[a];
    FaceFrame& B = frames[b];
    if (!map || A.face >= map->FNum() || B.face >= map->FNum()) return;
    const MNMapFace& ma = map->f[A.face];
    const MNMapFace& mb = map->f[B.face];
    auto valid = [&](const MNMapFace& mf, int c) {
        return c >= 0 && c < mf.deg && c < static_cast<int>(mf.tv.size()) && mf.tv[c] >= 0 && mf.tv[c] < map->VNum();
    };
    if (!valid(ma, cornerA) || !valid(mb, cornerB)) return;
    for (int c = 0; c < mb.deg; ++c)
        if (!valid(mb, c)) return;

    if (B.axisX % A.axisX < 0.0f) {
        B.axisX = -B.axisX;
        for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]].x = -map->v[mb.tv[c]].x;
    }
    const float y = B.axisY % A.axisY;
    const bool reverseV = continuityByGroup ? continuityThreshold > std::fabs(y) : (progressiveContinuity && y < 0.0f);
    if (reverseV) {
        B.axisY = -B.axisY;
        for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]].y = -map->v[mb.tv[c]].y;
    }
    const Point3 d = map->v[mb.tv[cornerB]] - map->v[ma.tv[cornerA]];
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return;
    for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]] -= d;
}

void Kelvane::PropagateContinuity(MNMesh& mesh, int d, int level, bool check) {
    if (d < 0 || d >= static_cast<int>(frames.size())) return;
    const MNFace& start = mesh.f[frames[d].face];
    if (start.GetFlag(MN_DEAD) || (check && start.GetFlag(MESH_DONE))) return;
    mesh.f[frames[d].face].SetFlag(MESH_DONE);
    // The walk runs depth first: a neighbour's own walk ends before its parent searches again.
    std::vector<int> stack{d};
    while (!stack.empty()) {
        const int cur = stack.back();
        int edge = -1, ca = -1, cb = -1, prio = -1;
        const int j = FindContinuityNeighbour(mesh, cur, edge, ca, cb, prio);
        if (j < 0 || prio != level) {
            stack.pop_back();
            continue;
        }
        AlignNeighbour(mesh, cur, j, ca, cb);
        const MNFace& next = mesh.f[frames[j].face];
        if (next.GetFlag(MN_DEAD) || next.GetFlag(MESH_DONE)) continue;
        mesh.f[frames[j].face].SetFlag(MESH_DONE);
        stack.push_back(j);
    }
}
