// Continuity: from a frame, walk to the best neighbouring frame under the conditions of "Level",
// align its coordinates to the current face and go on from it, depth first.
#include "engine/EvalScratch.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"

#include <algorithm>
#include <atomic>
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
    // Every frame is a candidate, in frame order.
    const int count = static_cast<int>(frames.size());
    for (int i = 0; i < count; ++i) {
        const struct {
            int face, edge;
        } B{frames[i].face, frames[i].edge};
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

namespace {

using Event = EvalScratch::ContinuityEvent;

// The conditions of the search, read once per evaluation.
struct Conditions {
    int prio[7];  // slot of each condition, -1 when it takes no part
    float threshold;
    const Point3* edgeDir;  // the direction of each edge, as EdgesParallel compares them
};

// The events neighbour B (face, orienting edge) adds to the search from A, in the order the
// search over every frame writes its slots; the same tests, so the slots end up the same.
void CandidateEvents(const MNMesh& mesh, const Conditions& c, int aFace, int aEdge, int bFace, int bEdge,
                     std::vector<Event>& out) {
    const int* prio = c.prio;
    const MNFace& fa = mesh.f[aFace];
    const MNFace& fb = mesh.f[bFace];
    const int e = SharedEdge(mesh, aFace, bFace);
    auto corners = [&](int v, int& ca, int& cb) {
        if (v < 0) return false;
        ca = FaceVertexIndex(mesh, aFace, v);
        cb = FaceVertexIndex(mesh, bFace, v);
        return ca >= 0 && cb >= 0;
    };
    // A find at slot 0 ends the search; at another slot it is written (exact only at '3', '4').
    auto found = [&](int p, int ca, int cb) {
        out.push_back({bFace, ca, cb, static_cast<unsigned char>(p),
                       static_cast<unsigned char>(p == 0 ? EvalScratch::ContinuityReturn : 0)});
        return p == 0;
    };
    auto parallel = [&](int a, int b) { return IsParallel(c.edgeDir[a], c.edgeDir[b], c.threshold, false); };
    int ca = -1, cb = -1;
    // '0': the first meeting of selected edges at slot 0, else the last one.
    if (prio[0] >= 0 && e >= 0 && e != aEdge && e != bEdge) {
        int la = -1, lb = -1;
        for (int ea : fa.edg) {
            if (!mesh.e[ea].GetFlag(MN_SEL)) continue;
            for (int eb : fb.edg) {
                if (eb == ea || !mesh.e[eb].GetFlag(MN_SEL)) continue;
                if (!corners(SharedVertex(mesh, ea, eb), ca, cb)) continue;
                if (prio[0] == 0) {
                    found(0, ca, cb);
                    return;
                }
                la = ca;
                lb = cb;
            }
        }
        if (la >= 0) found(prio[0], la, lb);
    }
    if (prio[1] >= 0 && e >= 0) {
        const bool holds = e == aEdge || e == bEdge || (aEdge >= 0 && parallel(e, aEdge)) ||
                           (bEdge >= 0 && parallel(e, bEdge));
        if (holds) {
            if (!corners(mesh.e[e].v1, ca, cb)) return;
            if (found(prio[1], ca, cb)) return;
        }
    }
    if (prio[2] >= 0 && aEdge >= 0 && bEdge >= 0 && corners(SharedVertex(mesh, aEdge, bEdge), ca, cb))
        if (found(prio[2], ca, cb)) return;
    // '3' and '4': the search writes each meeting in turn until the exact edge, and stops at once
    // when the slot already holds an exact candidate. So: exact when the first meeting is the
    // exact edge; otherwise, unless the slot holds an exact candidate, the exact edge if it comes
    // later, else the last meeting.
    auto meetings = [&](int p, const MNFace& face, int edge, bool onA) {
        int first = -1, fa0 = -1, fb0 = -1, xa = -1, xb = -1, la = -1, lb = -1;
        bool exact = false;
        for (int k : face.edg) {
            if (!corners(onA ? SharedVertex(mesh, k, edge) : SharedVertex(mesh, edge, k), ca, cb)) continue;
            if (first < 0) {
                first = k;
                fa0 = ca;
                fb0 = cb;
            }
            if (k == edge) {
                exact = true;
                xa = ca;
                xb = cb;
                break;
            }
            la = ca;
            lb = cb;
        }
        if (first < 0) return;
        const auto slot = static_cast<unsigned char>(p);
        if (first == edge) out.push_back({bFace, fa0, fb0, slot, EvalScratch::ContinuityExact});
        else if (exact)
            out.push_back({bFace, xa, xb, slot, EvalScratch::ContinuityExact | EvalScratch::ContinuityKeepExact});
        else out.push_back({bFace, la, lb, slot, EvalScratch::ContinuityKeepExact});
    };
    if (prio[3] >= 0 && bEdge >= 0) meetings(prio[3], fa, bEdge, true);
    if (prio[4] >= 0 && aEdge >= 0) meetings(prio[4], fb, aEdge, false);
    // '5': the first shared vertex at slot 0, else the last.
    if (prio[5] >= 0) {
        int la = -1, lb = -1;
        for (int ea : fa.edg)
            for (int eb : fb.edg) {
                if (!corners(SharedVertex(mesh, ea, eb), ca, cb)) continue;
                if (prio[5] == 0) {
                    found(0, ca, cb);
                    return;
                }
                la = ca;
                lb = cb;
            }
        if (la >= 0) found(prio[5], la, lb);
    }
    auto faceHasParallel = [&] {
        for (int k : fb.edg)
            if (k == aEdge || parallel(aEdge, k)) return true;
        return false;
    };
    if (prio[6] >= 0 && e >= 0 && aEdge >= 0 && faceHasParallel()) {
        if (!corners(mesh.e[e].v1, ca, cb)) return;
        found(prio[6], ca, cb);
    }
}

// The events of a face: its range in its block.
const Event* EventsEnd(const EvalScratch& sc, int f) {
    return sc.eventChunks[static_cast<size_t>(f >> sc.eventShift)].data() + sc.faceAxes[f].eventEnd;
}
const Event* EventsBegin(const EvalScratch& sc, int f) {
    return sc.eventChunks[static_cast<size_t>(f >> sc.eventShift)].data() + sc.faceAxes[f].eventBegin;
}

// The search of the walk from face aFace: its events replayed on the slots, neighbours already
// reached skipped. Answers the neighbour's face (-1 for none) with its corners and priority.
int SearchEvents(const EvalScratch& sc, int aFace, int& cornerA, int& cornerB, int& priority) {
    struct {
        int face = -1, ca = -1, cb = -1;
        bool exact = false;
    } slots[4];
    const Event* end = EventsEnd(sc, aFace);
    for (const Event* ev = EventsBegin(sc, aFace); ev != end; ++ev) {
        if (sc.Reached(ev->face)) continue;
        if (ev->kind & EvalScratch::ContinuityReturn) {
            cornerA = ev->cornerA;
            cornerB = ev->cornerB;
            priority = 0;
            return ev->face;
        }
        auto& slot = slots[ev->slot];
        if ((ev->kind & EvalScratch::ContinuityKeepExact) && slot.face >= 0 && slot.exact) continue;
        slot = {ev->face, ev->cornerA, ev->cornerB, (ev->kind & EvalScratch::ContinuityExact) != 0};
    }
    for (int p = 0; p < 4; ++p) {
        if (slots[p].face < 0) continue;
        cornerA = slots[p].ca;
        cornerB = slots[p].cb;
        priority = p;
        return slots[p].face;
    }
    priority = -1;
    return -1;
}

}  // namespace

void Kelvane::IndexFramesByVertex(const MNMesh& mesh) {
    EvalScratch& sc = Scratch();
    sc.continuityIndexed = false;
    if (literalScans) return;
    const int vn = mesh.VNum();
    const int fn = mesh.FNum();
    const int n = static_cast<int>(frames.size());
    // Faces per thread of the plain loops below, and per block of the lists (a power of two).
    const int minPerThread = listBlock > 0 ? listBlock : 16384;
    sc.eventShift = EvalScratch::kEventShift;
    if (listBlock > 0)
        for (sc.eventShift = 0; (1 << sc.eventShift) < listBlock;) ++sc.eventShift;
    // The lists, marks and axes are kept by face: that needs one frame per face at most (else the
    // walk scans every frame).
    std::vector<int>& frameOf = sc.faceFrame;
    frameOf.assign(static_cast<size_t>(fn), -1);
    sc.faceAxes.resize(static_cast<size_t>(fn));
    sc.faceEdge.resize(static_cast<size_t>(fn));
    // On threads: each frame claims its face, then the frame that holds the claim copies its face
    // and axes (a face claimed twice ends the indexing).
    ParallelFor(n, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) std::atomic_ref<int>(frameOf[frames[i].face]).store(i, std::memory_order_relaxed);
    }, minPerThread);
    std::atomic<bool> shared{false};
    ParallelFor(n, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const FaceFrame& fr = frames[i];
            if (frameOf[fr.face] != i) {
                shared.store(true, std::memory_order_relaxed);
                continue;
            }
            sc.faceAxes[fr.face].x = fr.axisX;
            sc.faceAxes[fr.face].y = fr.axisY;
            sc.faceEdge[fr.face] = fr.edge;
        }
    }, minPerThread);
    if (shared) return;
    Conditions cond{};
    for (int k = 0; k < 7; ++k) {
        const int p = ConditionPriority(static_cast<char>('0' + k));
        cond.prio[k] = p >= 0 && p <= 3 ? p : -1;
    }
    cond.threshold = continuityThreshold;
    // '1' and '6' compare edge directions: each is worked out once, on threads.
    cond.edgeDir = nullptr;
    if (cond.prio[1] >= 0 || cond.prio[6] >= 0) {
        const int en = mesh.ENum();
        sc.edgeDir.resize(static_cast<size_t>(en));
        ParallelFor(en, [&](int e0, int e1) {
            for (int e = e0; e < e1; ++e) {
                const MNEdge& ed = mesh.e[e];
                const bool ends = ed.v1 >= 0 && ed.v1 < vn && ed.v2 >= 0 && ed.v2 < vn;
                sc.edgeDir[e] = ends ? Normalize(mesh.P(ed.v2) - mesh.P(ed.v1)) : Point3(0.0f, 0.0f, 0.0f);
            }
        }, minPerThread);
        cond.edgeDir = sc.edgeDir.data();
    }
    // Conditions '0', '1' and '6' hold only for faces across an edge: when no other condition
    // takes part, those are the only candidates, and the faces around each vertex are not needed.
    const bool acrossEdges = cond.prio[2] < 0 && cond.prio[3] < 0 && cond.prio[4] < 0 && cond.prio[5] < 0;
    if (!acrossEdges) {
        // Each vertex's faces that have a frame, in face order (the mesh is read in its own order).
        sc.vertexFaceStart.assign(static_cast<size_t>(vn) + 1, 0);
        for (int f = 0; f < fn; ++f)
            if (frameOf[f] >= 0)
                for (int v : mesh.f[f].vtx)
                    if (v >= 0 && v < vn) ++sc.vertexFaceStart[v + 1];
        for (int v = 0; v < vn; ++v) sc.vertexFaceStart[v + 1] += sc.vertexFaceStart[v];
        sc.vertexFaces.resize(static_cast<size_t>(sc.vertexFaceStart[vn]));
        std::vector<int>& next = sc.vertexFill;
        next.assign(sc.vertexFaceStart.begin(), sc.vertexFaceStart.end() - 1);
        for (int f = 0; f < fn; ++f)
            if (frameOf[f] >= 0)
                for (int v : mesh.f[f].vtx)
                    if (v >= 0 && v < vn) sc.vertexFaces[next[v]++] = f;
    }
    // Each face's events: the frames of its vertices (or across its edges), ascending, once each,
    // its own left out. The blocks of faces are independent, so they are built on threads.
    sc.faceReached.assign((static_cast<size_t>(fn) + 63) / 64, 0);
    sc.faceDead.assign(sc.faceReached.size(), 0);
    const int block = 1 << sc.eventShift;
    const int chunks = (fn + block - 1) / block;
    sc.eventChunks.resize(static_cast<size_t>(chunks));
    ParallelFor(
        chunks,
        [&](int c0, int c1) {
            std::vector<EvalScratch::Neighbour> around;
            // The marks of a word are gathered here and added to it at once: a word may be shared
            // with the next thread's faces.
            int word = (c0 * block) / 64;
            uint64_t reachedBits = 0, deadBits = 0;
            auto flush = [&] {
                if (reachedBits) std::atomic_ref<uint64_t>(sc.faceReached[word]).fetch_or(reachedBits);
                if (deadBits) std::atomic_ref<uint64_t>(sc.faceDead[word]).fetch_or(deadBits);
                reachedBits = deadBits = 0;
            };
            for (int c = c0; c < c1; ++c) {
                std::vector<Event>& out = sc.eventChunks[static_cast<size_t>(c)];
                out.clear();
                const int f0 = c * block, f1 = std::min(fn, f0 + block);
                for (int f = f0; f < f1; ++f) {
                    if (f / 64 != word) {
                        flush();
                        word = f / 64;
                    }
                    if (mesh.f[f].GetFlag(MESH_DONE)) reachedBits |= uint64_t{1} << (f % 64);
                    if (mesh.f[f].GetFlag(MN_DEAD)) deadBits |= uint64_t{1} << (f % 64);
                    EvalScratch::Axes& range = sc.faceAxes[f];
                    range.eventBegin = range.eventEnd = static_cast<int>(out.size());
                    const int a = frameOf[f];
                    if (a < 0) continue;
                    around.clear();
                    if (acrossEdges) {
                        for (int e : mesh.f[f].edg)
                            for (int g : {mesh.e[e].f1, mesh.e[e].f2})
                                if (g >= 0 && g < fn && g != f && frameOf[g] >= 0)
                                    around.push_back({frameOf[g], g, sc.faceEdge[g]});
                    } else {
                        for (int v : mesh.f[f].vtx)
                            if (v >= 0 && v < vn)
                                for (int k = sc.vertexFaceStart[v]; k < sc.vertexFaceStart[v + 1]; ++k) {
                                    const int g = sc.vertexFaces[k];
                                    if (g != f) around.push_back({frameOf[g], g, sc.faceEdge[g]});
                                }
                    }
                    std::sort(around.begin(), around.end(),
                              [](const EvalScratch::Neighbour& x, const EvalScratch::Neighbour& y) {
                                  return x.frame < y.frame;
                              });
                    const int aEdge = sc.faceEdge[f];
                    int last = -1;
                    for (const EvalScratch::Neighbour& b : around) {
                        if (b.frame == last) continue;
                        last = b.frame;
                        CandidateEvents(mesh, cond, f, aEdge, b.face, b.edge, out);
                    }
                    range.eventEnd = static_cast<int>(out.size());
                }
            }
            flush();
        },
        1);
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
    // The walk runs depth first: a neighbour's own walk ends before its parent searches again.
    if (indexed) {
        // By face: each search replays the face's events, and the compact axes are aligned (the
        // records take them when the walks end). The walk reads its own marks; the faces take
        // theirs when it ends, as nothing else reads them meanwhile.
        std::vector<int>& reached = sc.walkReached;
        reached.assign(1, frames[d].face);
        sc.Reach(frames[d].face);
        std::vector<int>& stack = sc.walkStack;
        stack.assign(1, frames[d].face);
        // The alignments a walk makes, in order, are made kLag steps behind the search, whose path
        // does not depend on them: the map face and axes of a step are asked for when the search
        // finds it, its map vertices halfway to its alignment. The steps wait in a ring.
        struct Step {
            int from, to, cornerA, cornerB;
        };
        constexpr size_t kLag = 16, kRing = 32;
        Step steps[kRing];
        const MNMap* map = mesh.M(mapCh);
        size_t found = 0, aligned = 0;
        const long faceCount = static_cast<long>(sc.faceAxes.size());
        long lastStride = 0;
        auto align = [&] {
            if (map && aligned + kLag / 2 < found) {
                const int to = steps[(aligned + kLag / 2) % kRing].to;
                if (to < map->FNum()) {
                    const MNMapFace& mf = map->f[to];
                    const int deg = std::min(mf.deg, static_cast<int>(mf.tv.size()));
                    for (int c = 0; c < deg; ++c)
                        if (mf.tv[c] >= 0 && mf.tv[c] < map->VNum()) __builtin_prefetch(&map->v[mf.tv[c]]);
                }
            }
            const Step& st = steps[aligned++ % kRing];
            EvalScratch::Axes& ja = sc.faceAxes[st.to];
            const EvalScratch::Axes& ia = sc.faceAxes[st.from];
            AlignMapFaces(mesh, st.from, st.to, ia.x, ia.y, ja.x, ja.y, st.cornerA, st.cornerB);
        };
        while (!stack.empty()) {
            const int cur = stack.back();
            int ca = -1, cb = -1, prio = -1;
            const int jFace = SearchEvents(sc, cur, ca, cb, prio);
            if (jFace < 0 || prio != level) {
                stack.pop_back();
                continue;
            }
            // The neighbour's events are searched next: they are asked for now.
            __builtin_prefetch(EventsBegin(sc, jFace));
            // A walk over a regularly numbered mesh keeps its step in face numbers: while it does,
            // the lists of the faces further along are asked for (a wrong guess costs one read).
            const long stride = static_cast<long>(jFace) - cur;
            if (stride == lastStride) {
                const long near = jFace + 4 * stride, far = jFace + 8 * stride;
                if (far >= 0 && far < faceCount) __builtin_prefetch(&sc.faceAxes[static_cast<size_t>(far)]);
                if (near >= 0 && near < faceCount) __builtin_prefetch(EventsBegin(sc, static_cast<int>(near)));
            }
            lastStride = stride;
            steps[found++ % kRing] = {cur, jFace, ca, cb};
            if (map && jFace < map->FNum()) __builtin_prefetch(&map->f[jFace]);
            __builtin_prefetch(&sc.faceAxes[jFace], 1);
            if (found - aligned > kLag) align();
            if (sc.Reached(jFace) || sc.Dead(jFace)) continue;
            sc.Reach(jFace);
            reached.push_back(jFace);
            stack.push_back(jFace);
        }
        while (aligned < found) align();
        for (size_t k = 0; k < reached.size(); ++k) {
            if (k + 16 < reached.size()) __builtin_prefetch(&mesh.f[reached[k + 16]], 1);
            mesh.f[reached[k]].SetFlag(MESH_DONE);
        }
        return;
    }
    mesh.f[frames[d].face].SetFlag(MESH_DONE);
    // Each step keeps its frame's face and orienting edge, so the records are not read again.
    std::vector<EvalScratch::Neighbour> stack(1, {d, frames[d].face, frames[d].edge});
    while (!stack.empty()) {
        const EvalScratch::Neighbour cur = stack.back();
        int edge = -1, ca = -1, cb = -1, prio = -1, jFace = -1, jEdge = -1;
        const int j = SearchNeighbour(mesh, cur.frame, cur.face, cur.edge, edge, ca, cb, prio, jFace, jEdge);
        if (j < 0 || prio != level) {
            stack.pop_back();
            continue;
        }
        AlignNeighbour(mesh, cur.frame, j, ca, cb);
        const MNFace& next = mesh.f[jFace];
        if (next.GetFlag(MN_DEAD) || next.GetFlag(MESH_DONE)) continue;
        mesh.f[jFace].SetFlag(MESH_DONE);
        stack.push_back({j, jFace, jEdge});
    }
}
