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
    int face = -1, frameEdge = -1;  // the candidate's face and orienting edge
};

}  // namespace

int Kelvane::ConditionPriority(char c) const {
    const auto pos = levels.find(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int Kelvane::FindContinuityNeighbour(MNMesh& mesh, int a, int& sharedEdge, int& cornerA, int& cornerB,
                                     int& priority) {
    int bFace = -1, bEdge = -1;
    return SearchNeighbour(mesh, a, frames[a].face, frames[a].edge, sharedEdge, cornerA, cornerB, priority, bFace,
                           bEdge);
}

int Kelvane::SearchNeighbour(MNMesh& mesh, int a, int aFace, int aEdge, int& sharedEdge, int& cornerA, int& cornerB,
                             int& priority, int& bFace, int& bEdge) {
    priority = -1;
    Slot slots[4];
    // Candidates in frame order: every frame, or, with the index built, those sharing a vertex
    // with A, listed once for the whole walk.
    EvalScratch* sc = scratch_ && scratch_->continuityIndexed ? scratch_.get() : nullptr;
    const bool indexed = sc != nullptr;
    const struct {
        int face, edge;
    } A{aFace, aEdge};
    const MNFace& fa = mesh.f[A.face];
    const float t = continuityThreshold;
    int prio[7];
    for (int k = 0; k < 7; ++k) {
        const int p = ConditionPriority(static_cast<char>('0' + k));
        prio[k] = p >= 0 && p <= 3 ? p : -1;
    }
    const EvalScratch::Neighbour* candidateList = indexed ? sc->neighbours.data() + sc->neighbourStart[aFace] : nullptr;
    const int count =
        indexed ? sc->neighbourStart[aFace + 1] - sc->neighbourStart[aFace] : static_cast<int>(frames.size());
    for (int ci = 0; ci < count; ++ci) {
        const int i = indexed ? candidateList[ci].frame : ci;
        // Only the face and orienting edge of a candidate are read: from the compact copy when
        // indexed, so the search does not pull in every candidate's whole record. The list
        // leaves A out, and the mirror of the visited marks skips the frames already reached.
        struct {
            int face, edge;
        } B{};
        if (indexed) {
            if (sc->faceDone[candidateList[ci].face]) continue;
            B = {candidateList[ci].face, candidateList[ci].edge};
        } else {
            B = {frames[i].face, frames[i].edge};
            if (i == a || mesh.f[B.face].GetFlag(MESH_DONE)) continue;
        }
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
                bFace = B.face;
                bEdge = B.edge;
                return true;
            }
            slots[p] = {i, ca, cb, e, exact, B.face, B.edge};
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
                    slot = {i, ca, cb, e, true, B.face, B.edge};
                    break;
                }
                if (slot.frame >= 0 && slot.exact) break;
                slot = {i, ca, cb, e, false, B.face, B.edge};
            }
        }
        // '4': an edge of B's face meets A's orienting edge; A's orienting edge itself is exact.
        if (prio[4] >= 0 && A.edge >= 0) {
            Slot& slot = slots[prio[4]];
            for (int eb : fb.edg) {
                if (!corners(SharedVertex(mesh, A.edge, eb), ca, cb)) continue;
                if (eb == A.edge) {
                    slot = {i, ca, cb, e, true, B.face, B.edge};
                    break;
                }
                if (slot.frame >= 0 && slot.exact) break;
                slot = {i, ca, cb, e, false, B.face, B.edge};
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
        bFace = slots[p].face;
        bEdge = slots[p].frameEdge;
        return slots[p].frame;
    }
    return -1;
}

void Kelvane::IndexFramesByVertex(const MNMesh& mesh) {
    EvalScratch& sc = Scratch();
    sc.continuityIndexed = false;
    const int vn = mesh.VNum();
    const int fn = mesh.FNum();
    const int n = static_cast<int>(frames.size());
    // The lists, marks and axes are kept by face: that needs one frame per face at most (else the
    // walk scans every frame).
    std::vector<int>& frameOf = sc.faceFrame;
    frameOf.assign(static_cast<size_t>(fn), -1);
    for (int i = 0; i < n; ++i) {
        if (frameOf[frames[i].face] >= 0) return;
        frameOf[frames[i].face] = i;
    }
    sc.vertexFrameStart.assign(static_cast<size_t>(vn) + 1, 0);
    for (const FaceFrame& fr : frames)
        for (int v : mesh.f[fr.face].vtx)
            if (v >= 0 && v < vn) ++sc.vertexFrameStart[v + 1];
    for (int v = 0; v < vn; ++v) sc.vertexFrameStart[v + 1] += sc.vertexFrameStart[v];
    // Each vertex's frames, in frame order, with their faces and edges.
    sc.vertexFrames.resize(static_cast<size_t>(sc.vertexFrameStart[vn]));
    std::vector<int>& next = sc.vertexFill;
    next.assign(sc.vertexFrameStart.begin(), sc.vertexFrameStart.end() - 1);
    for (int i = 0; i < n; ++i) {
        const FaceFrame& fr = frames[i];
        for (int v : mesh.f[fr.face].vtx)
            if (v >= 0 && v < vn) sc.vertexFrames[next[v]++] = {i, fr.face, fr.edge};
    }
    sc.faceAxes.resize(static_cast<size_t>(fn));
    sc.faceDone.resize(static_cast<size_t>(fn));
    for (int f = 0; f < fn; ++f) sc.faceDone[f] = mesh.f[f].GetFlag(MESH_DONE) ? 1 : 0;
    // Each face's candidates: the frames of its vertices, ascending, once each, its own left out.
    for (int i = 0; i < n; ++i) sc.faceAxes[frames[i].face] = {frames[i].axisX, frames[i].axisY};
    using Neighbour = EvalScratch::Neighbour;
    sc.neighbourStart.assign(static_cast<size_t>(fn) + 1, 0);
    sc.neighbours.clear();
    for (int f = 0; f < fn; ++f) {
        const int a = frameOf[f];
        if (a >= 0) {
            const size_t first = sc.neighbours.size();
            for (int v : mesh.f[f].vtx)
                if (v >= 0 && v < vn)
                    for (int k = sc.vertexFrameStart[v]; k < sc.vertexFrameStart[v + 1]; ++k)
                        if (sc.vertexFrames[k].frame != a) sc.neighbours.push_back(sc.vertexFrames[k]);
            const auto begin = sc.neighbours.begin() + static_cast<std::ptrdiff_t>(first);
            std::sort(begin, sc.neighbours.end(),
                      [](const Neighbour& x, const Neighbour& y) { return x.frame < y.frame; });
            sc.neighbours.erase(std::unique(begin, sc.neighbours.end(),
                                            [](const Neighbour& x, const Neighbour& y) { return x.frame == y.frame; }),
                                sc.neighbours.end());
        }
        sc.neighbourStart[f + 1] = static_cast<int>(sc.neighbours.size());
    }
    sc.continuityIndexed = true;
}

void Kelvane::AlignNeighbour(MNMesh& mesh, int a, int b, int cornerA, int cornerB) {
    AlignMapFaces(mesh, frames[a].face, frames[b].face, frames[a].axisX, frames[a].axisY, frames[b].axisX,
                  frames[b].axisY, cornerA, cornerB);
}

int Kelvane::AlignMapFaces(MNMesh& mesh, int aFace, int bFace, const Point3& ax, const Point3& ay, Point3& bx,
                           Point3& by, int cornerA, int cornerB) {
    MNMap* map = mesh.M(mapCh);
    if (!map || aFace >= map->FNum() || bFace >= map->FNum()) return 0;
    const MNMapFace& ma = map->f[aFace];
    const MNMapFace& mb = map->f[bFace];
    auto valid = [&](const MNMapFace& mf, int c) {
        return c >= 0 && c < mf.deg && c < static_cast<int>(mf.tv.size()) && mf.tv[c] >= 0 && mf.tv[c] < map->VNum();
    };
    if (!valid(ma, cornerA) || !valid(mb, cornerB)) return 0;
    for (int c = 0; c < mb.deg; ++c)
        if (!valid(mb, c)) return 0;

    int reversed = 0;
    if (bx % ax < 0.0f) {
        bx = -bx;
        reversed |= 1;
        for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]].x = -map->v[mb.tv[c]].x;
    }
    const float y = by % ay;
    const bool reverseV = continuityByGroup ? continuityThreshold > std::fabs(y) : (progressiveContinuity && y < 0.0f);
    if (reverseV) {
        by = -by;
        reversed |= 2;
        for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]].y = -map->v[mb.tv[c]].y;
    }
    const Point3 d = map->v[mb.tv[cornerB]] - map->v[ma.tv[cornerA]];
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return reversed;
    for (int c = 0; c < mb.deg; ++c) map->v[mb.tv[c]] -= d;
    return reversed;
}

void Kelvane::PropagateContinuity(MNMesh& mesh, int d, int level, bool check) {
    if (d < 0 || d >= static_cast<int>(frames.size())) return;
    EvalScratch& sc = Scratch();
    const bool indexed = sc.continuityIndexed;
    const MNFace& start = mesh.f[frames[d].face];
    if (start.GetFlag(MN_DEAD) || (check && start.GetFlag(MESH_DONE))) return;
    auto markDone = [&](int face) {
        mesh.f[face].SetFlag(MESH_DONE);
        if (indexed) sc.faceDone[face] = 1;
    };
    markDone(frames[d].face);
    // The walk runs depth first: a neighbour's own walk ends before its parent searches again.
    // Each step keeps its frame's face and orienting edge, so the records are not read again.
    std::vector<EvalScratch::Neighbour>& stack = sc.walkStack;
    stack.assign(1, {d, frames[d].face, frames[d].edge});
    while (!stack.empty()) {
        const EvalScratch::Neighbour cur = stack.back();
        int edge = -1, ca = -1, cb = -1, prio = -1, jFace = -1, jEdge = -1;
        const int j = SearchNeighbour(mesh, cur.frame, cur.face, cur.edge, edge, ca, cb, prio, jFace, jEdge);
        if (j < 0 || prio != level) {
            stack.pop_back();
            continue;
        }
        if (indexed) {
            // The neighbour's list is searched next: its first entries are asked for now, so that
            // the memory fetch overlaps the alignment.
            const EvalScratch::Neighbour* list = sc.neighbours.data() + sc.neighbourStart[jFace];
            __builtin_prefetch(list);
            __builtin_prefetch(list + 5);
            // The compact axes are aligned; the records take them when the walks end.
            EvalScratch::Axes& ja = sc.faceAxes[jFace];
            const EvalScratch::Axes& ia = sc.faceAxes[cur.face];
            AlignMapFaces(mesh, cur.face, jFace, ia.x, ia.y, ja.x, ja.y, ca, cb);
        } else {
            AlignNeighbour(mesh, cur.frame, j, ca, cb);
        }
        const MNFace& next = mesh.f[jFace];
        if (next.GetFlag(MN_DEAD) || next.GetFlag(MESH_DONE)) continue;
        markDone(jFace);
        stack.push_back({j, jFace, jEdge});
    }
}
