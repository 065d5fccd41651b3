// The floods: from one frame, unfold the neighbouring frames' faces next to it, then theirs.
// Both walk with an explicit stack in the order of a depth-first recursion, so long strips of
// faces cannot exhaust the call stack.
#include "engine/EvalScratch.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"
#include "engine/UnfoldAhead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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
    // The flood as plainly described: each step scans every frame for faces sharing an edge with
    // its own (FloodUnfoldAll makes the same unfolds through the faces' adjacency).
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
    std::vector<std::pair<int, int>> joined;  // (frame, its face)
    std::vector<Step> stack{{k, frames[k].face, false, 0, 0, 0}};
    while (!stack.empty()) {
        Step& top = stack.back();
        if (!top.scanned) {
            const int s = top.face;
            top.begin = joined.size();
            for (int i = 0; i < n; ++i) {
                if (i == top.frame) continue;
                const int f = frames[i].face;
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

void Kelvane::FloodUnfoldAll(MNMesh& mesh) {
    if (literalScans) {
        mesh.ClearFFlags(MESH_DONE);
        IndexFramesByFace(mesh);
        for (int i = 0; i < static_cast<int>(frames.size()); ++i) FloodUnfold(mesh, i);
        return;
    }
    // The floods' order depends on the adjacency and the reached marks alone, never on the
    // coordinates: one thread lists the unfolds in the order the floods make them while this one
    // makes them, block by block, as they are listed.
    if (!mesh.M(mapCh)) return;
    EvalScratch& sc = Scratch();
    const int n = static_cast<int>(frames.size());
    const int faceCount = mesh.FNum();
    // The links are sized here, before this thread reads them: each face is joined once, so there
    // are fewer links than frames. What only the listing reads is made on its own thread, while
    // this one copies the coordinates and sizes the preparations.
    std::vector<UnfoldLink>& links = sc.floodLinks;
    links.resize(static_cast<size_t>(n));
    std::mutex mutex;
    std::condition_variable listed;
    size_t published = 0;
    bool finished = false;
    std::exception_ptr failure;
    auto publish = [&](size_t count, bool last) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            published = count;
            finished = last;
        }
        listed.notify_all();
    };
    std::thread lister([&] {
        size_t count = 0;
        try {
            std::vector<int>& faceOf = sc.faceOfFrame;
            std::vector<int>& of = sc.frameOfFace;
            faceOf.resize(static_cast<size_t>(n));
            // Reading one field of each large record is what costs here: spread over threads.
            ParallelFor(n, [&](int begin, int end) {
                for (int i = begin; i < end; ++i) faceOf[i] = frames[i].face;
            });
            of.assign(static_cast<size_t>(faceCount), -1);
            for (int i = 0; i < n; ++i) {
                const int f = faceOf[i];
                if (f >= 0 && f < faceCount && of[f] < 0) of[f] = i;
            }
            // The reached marks by face, in a compact array: the faces' own flags are cleared
            // after the floods, so they are neither read nor written here.
            std::vector<char>& done = sc.floodDone;
            done.assign(static_cast<size_t>(faceCount), 0);
            std::vector<int>& joined = sc.floodJoined;
            std::vector<EvalScratch::FloodStep>& stack = sc.floodStack;
            joined.clear();
            stack.clear();
            joined.reserve(static_cast<size_t>(n));
            stack.reserve(static_cast<size_t>(n) + 1);
            // A face's neighbours with a frame, each once with the first of its edges that joins
            // them (the edge SharedEdge finds), in frame order (the order a scan of every frame
            // meets them); faces already reached left out (none is reached while listing).
            struct Neighbour {
                int frame, face, edge;
            };
            std::vector<Neighbour> near;
            const int edgeCount = mesh.ENum();
            auto listNeighbours = [&](int s) {
                near.clear();
                for (int e : mesh.f[s].edg) {
                    if (e < 0 || e >= edgeCount) continue;
                    const MNEdge& ed = mesh.e[e];
                    for (int g : {ed.f1, ed.f2}) {
                        if (g < 0 || g >= faceCount || g == s || done[g]) continue;
                        const int j = of[g];
                        if (j < 0) continue;
                        size_t at = near.size();
                        bool seen = false;
                        for (const Neighbour& q : near) seen = seen || q.face == g;
                        if (seen) continue;
                        near.push_back({j, g, e});
                        while (at > 0 && near[at - 1].frame > j) {
                            std::swap(near[at - 1], near[at]);
                            --at;
                        }
                    }
                }
            };
            // A face a flood has reached was scanned with all its neighbours, so a flood from it
            // changes nothing: only faces no flood has reached start one. Each step's joined faces
            // sit in one shared list after those of the steps below it, flooded from one by one
            // after its scan.
            for (int k = 0; k < n; ++k) {
                const int root = faceOf[k];
                if (done[root]) continue;
                done[root] = 1;
                stack.push_back({root, 0, 0, 0});
                bool scanned = false;
                while (!stack.empty()) {
                    EvalScratch::FloodStep& top = stack.back();
                    if (!scanned) {
                        const int s = top.face;
                        top.begin = static_cast<unsigned>(joined.size());
                        listNeighbours(s);
                        for (const Neighbour& q : near) {
                            joined.push_back(q.face);
                            links[count++] = {s, q.face, q.edge};
                            done[q.face] = 1;
                        }
                        top.end = static_cast<unsigned>(joined.size());
                        top.next = top.begin;
                        if (count - published >= 4096) publish(count, false);
                    }
                    if (top.next < top.end) {
                        const int face = joined[top.next++];
                        stack.push_back({face, 0, 0, 0});
                        scanned = false;
                    } else {
                        joined.resize(top.begin);
                        stack.pop_back();
                        scanned = true;
                    }
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        publish(count, true);
    });
    auto available = [&](size_t want) {
        std::unique_lock<std::mutex> lock(mutex);
        listed.wait(lock, [&] { return published >= want || finished; });
        return std::min(want, published);
    };
    try {
        const size_t block = unfoldBlock > 0 ? static_cast<size_t>(unfoldBlock) : kUnfoldBlock;
        UnfoldInOrder(mesh, mapCh, links.data(), available, static_cast<size_t>(n), sc.floodUnfold, block);
    } catch (...) {
        lister.join();
        throw;
    }
    lister.join();
    if (failure) std::rethrow_exception(failure);
}

void Kelvane::FloodUnfoldByGroup(MNMesh& mesh, int k) {
    const int n = static_cast<int>(frames.size());
    if (k < 0 || k >= n) return;
    // Each step's candidates and joined records sit in shared lists after those of the steps
    // below it: a step's deeper floods end (and give their entries back) before it adds more.
    EvalScratch& sc = Scratch();
    std::vector<EvalScratch::GroupFloodStep>& stack = sc.groupFloodStack;
    std::vector<std::pair<int, int>>& candidates = sc.groupFloodCandidates;
    std::vector<int>& joined = sc.groupFloodJoined;
    stack.clear();
    candidates.clear();
    joined.clear();
    auto push = [&](int frame) { stack.push_back({frame, 0, candidates.size(), candidates.size(), joined.size(), 0, false}); };
    push(k);
    while (!stack.empty()) {
        EvalScratch::GroupFloodStep& top = stack.back();
        const FaceFrame& s = frames[top.frame];
        if (!literalScans && !top.listed) {
            NeighbourFrames(mesh, top.frame, sc.groupFloodNear);
            top.candidateBegin = candidates.size();
            candidates.insert(candidates.end(), sc.groupFloodNear.begin(), sc.groupFloodNear.end());
            top.candidateEnd = candidates.size();
            top.listed = true;
        }
        const size_t count = literalScans ? static_cast<size_t>(n) : top.candidateEnd - top.candidateBegin;
        if (top.next < count) {
            const size_t at = top.next++;
            const int ci = literalScans ? static_cast<int>(at) : candidates[top.candidateBegin + at].first;
            if (ci == top.frame) continue;
            // The face's marks first, from the listed face when there is one: most neighbours
            // are reached already, and their records need not be read.
            const int cface = literalScans ? frames[ci].face : candidates[top.candidateBegin + at].second;
            const MNFace& cf = mesh.f[cface];
            if (cf.GetFlag(MN_DEAD) || cf.GetFlag(MESH_DONE)) continue;
            const FaceFrame& c = frames[ci];
            if (c.edge == s.edge && c.edge >= 0 && mesh.e[c.edge].GetFlag(MN_SEL)) continue;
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
            // Which faces join never depends on the coordinates: the unfolds are listed and
            // made afterwards, in this order (see UnfoldListedGroupFloods).
            if (literalScans) UnfoldFaceAcross(mesh, mapCh, s.face, c.face, edge);
            else sc.groupFloodLinks.push_back({s.face, c.face, edge});
            joined.push_back(ci);
            // "Progressive" floods from the joined face at once, before the scan goes on.
            if (progressiveContinuity) push(ci);
            continue;
        }
        // The step's joined records run from its start to the end of the list (every deeper
        // flood has given its own back).
        if (top.joinedBegin + top.nextJoined < joined.size()) {
            const int r = joined[top.joinedBegin + top.nextJoined++];
            push(r);
        } else {
            candidates.resize(top.candidateBegin);
            joined.resize(top.joinedBegin);
            stack.pop_back();
        }
    }
}

void Kelvane::UnfoldListedGroupFloods(MNMesh& mesh) {
    std::vector<UnfoldLink>& links = Scratch().groupFloodLinks;
    const size_t block = unfoldBlock > 0 ? static_cast<size_t>(unfoldBlock) : kUnfoldBlock;
    UnfoldInOrder(
        mesh, mapCh, links.data(), [&links](size_t want) { return std::min(want, links.size()); }, links.size(),
        Scratch().floodUnfold, block);
    links.clear();
}
