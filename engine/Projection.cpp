// The projection passes: face frames in pass order, grouped (or one for all, or one per face),
// each projection sized, given its matrix and handed to the planar mapper.
#include "engine/EvalScratch.h"
#include "engine/FrameOrder.h"
#include "engine/Geometry.h"
#include "engine/GroupSlots.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"
#include "shell/FrameParams.h"
#include "ui/EditState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace {

bool MatrixIsFinite(const Matrix3& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[r][c])) return false;
    return true;
}

// Reserves room for n items and gives the storage past the current ones its pages on several
// threads, a write to each, so that a following resize to n constructs into memory that is
// already mapped instead of taking every page fault on one thread.
template <class T>
void ReserveTouched(std::vector<T>& items, size_t n) {
    if (n <= items.size()) return;
    items.reserve(n);
    TouchPages(reinterpret_cast<unsigned char*>(items.data()) + items.size() * sizeof(T),
               (n - items.size()) * sizeof(T));
}

// Runs fn(b) for every block b in 0 .. blocks - 1 on up to `threads` threads, each thread taking
// the next block no thread has taken, so that a thread slowed by other work does fewer blocks.
template <class Fn>
void ForEachBlock(int blocks, int threads, Fn fn) {
    std::atomic<int> next{0};
    ParallelFor(std::min(blocks, threads), [&](int, int) {
        for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) fn(b);
    }, 1);
}

// The group box of a face in a frame: the centroid, widened by the face's corners.
void FaceBox(const MNMesh& mesh, const FaceFrame& r, Point3& min, Point3& max) {
    min = max = r.centroid * r.frameInv;
    GrowFaceBox2D(mesh, r.face, r.frameInv, min, max);
}

}  // namespace

int Kelvane::LoopEdgeIndex(int edge) const {
    for (size_t i = 0; i < loopEdges.size(); ++i)
        if (loopEdges[i] == edge) return static_cast<int>(i);
    return -1;
}

bool Kelvane::MatchSmoothGroups(const MNFace& a, const MNFace& b) const {
    if (!bySmooth) return false;
    const DWORD s = a.smGroup & b.smGroup;
    if (smoothType == 0) return s != 0;
    if (smoothType == 1) return s == 0;
    return false;
}

TimeValue Kelvane::RequestTime() const { return editIp ? editIp->GetTime() : evalTime_; }

void Kelvane::StartFramesGrowth(int faces, FramesGrowth& growth) {
    growth.from = static_cast<int>(frames.size());
    framesGrowth_ = &growth;
    growth.thread = std::jthread([this, &growth, faces] {
        try {
            ReserveTouched(frames, static_cast<size_t>(faces));
            frames.resize(static_cast<size_t>(faces));
        } catch (...) {
            growth.failed = std::current_exception();
        }
    });
}

int Kelvane::BuildFrames(MNMesh& mesh, DWORD clearedFaceFlags, bool globalFirst, bool projectAlong) {
    // Records grown ahead: every one from `from` on is fresh; waited for before they are built.
    FramesGrowth* ahead = std::exchange(framesGrowth_, nullptr);
    const auto finishGrowth = [ahead] {
        if (!ahead) return;
        if (ahead->thread.joinable()) ahead->thread.join();
        if (ahead->failed) std::rethrow_exception(ahead->failed);
    };
    const int reusedFrames = ahead ? ahead->from : static_cast<int>(frames.size());
    if (literalScans) {
        finishGrowth();
        if (clearedFaceFlags) mesh.ClearFFlags(clearedFaceFlags);
        BuildFramesLiteral(mesh);
        return 0;
    }
    // Records kept from the last evaluation are reset below; new ones are constructed fresh.
    mapCenters.clear();
    EvalScratch& sc = Scratch();
    // First position of each edge in the loop edge list, for the frames' order keys (all -1
    // without loop edges).
    const bool haveLoopEdges = !loopEdges.empty();
    if (haveLoopEdges) sc.firstLoopPos.assign(static_cast<size_t>(mesh.ENum()), -1);
    for (size_t i = 0; i < loopEdges.size(); ++i) {
        const int e = loopEdges[i];
        if (e >= 0 && e < mesh.ENum() && sc.firstLoopPos[e] < 0) sc.firstLoopPos[e] = static_cast<int>(i);
    }
    // The order is found on compact keys (the orienting edge as the record will choose it), then
    // each record is built once, in its place.
    // The live working faces are counted by blocks of faces on threads; each block then lists its
    // faces from its start, so that the list is in face order.
    const int faceCount = mesh.FNum();
    constexpr int kFaceBlock = 16384;
    const int blocks = (faceCount + kFaceBlock - 1) / kFaceBlock;
    std::vector<int> blockStart(static_cast<size_t>(blocks) + 1, 0);
    auto forBlocks = [&](auto fn) {
        ForEachBlock(blocks, blocks, [&](int b) { fn(b, b * kFaceBlock, std::min(faceCount, (b + 1) * kFaceBlock)); });
    };
    auto taken = [&](int f) { return mesh.f[f].GetFlag(MESH_WORK) && !mesh.f[f].GetFlag(MN_DEAD); };
    // Also their corners, the map vertices that projecting them along appends.
    std::vector<size_t> blockCorners(static_cast<size_t>(blocks), 0);
    forBlocks([&](int b, int f0, int f1) {
        // Counted in locals: the blocks' counts share cache lines.
        int faces = 0;
        size_t corners = 0;
        for (int f = f0; f < f1; ++f) {
            mesh.f[f].ClearFlag(clearedFaceFlags);
            if (taken(f)) {
                ++faces;
                corners += static_cast<size_t>(std::max(mesh.f[f].deg, 0));
            }
        }
        blockStart[static_cast<size_t>(b) + 1] = faces;
        blockCorners[b] = corners;
    });
    for (int b = 0; b < blocks; ++b) blockStart[static_cast<size_t>(b) + 1] += blockStart[b];
    const int n = blockStart[static_cast<size_t>(blocks)];
    // Projecting along into a channel that the first mapping makes afresh (one vertex that
    // every corner points at, then one per corner in frame order): storage for all of them is
    // grown, its pages touched and its values set, beside the key pass and the sort; it takes
    // the channel's vertices' place once the first frame has made the channel.
    size_t allCorners = 0;
    for (size_t c : blockCorners) allCorners += c;
    std::vector<UVVert> freshVerts;
    std::exception_ptr growFreshFailed;
    std::jthread growFresh;
    if (projectAlong && allCorners >= static_cast<size_t>(unfoldBlock > 0 ? unfoldBlock : 65536) && !literalScans) {
        const MNMap* now = mesh.M(mapCh);
        if (!now || now->FNum() != faceCount)
            growFresh = std::jthread([&freshVerts, &growFreshFailed, allCorners] {
                try {
                    ReserveTouched(freshVerts, allCorners + 1);
                    freshVerts.resize(allCorners + 1);
                } catch (...) {
                    growFreshFailed = std::current_exception();
                }
            });
    }
    // Fresh records: growing the array touches every new page, a long serial step on a first
    // evaluation, so a large growth runs beside the key pass and the sort (neither reads it). The
    // thread is joined before the records are built, or on the way out of an exception.
    std::jthread grow;
    std::exception_ptr growFailed;
    if (ahead)
        grow = std::jthread([&] {
            try {
                finishGrowth();
                if (static_cast<int>(frames.size()) < n) ReserveTouched(frames, static_cast<size_t>(n));
                frames.resize(static_cast<size_t>(n));
            } catch (...) {
                growFailed = std::current_exception();
            }
        });
    else if (n - reusedFrames >= 16384)
        grow = std::jthread([&] {
            try {
                ReserveTouched(frames, static_cast<size_t>(n));
                frames.resize(static_cast<size_t>(n));
            } catch (...) {
                growFailed = std::current_exception();
            }
        });
    else
        frames.resize(static_cast<size_t>(n));
    // Kept from the last evaluation when the frames were projected along; each entry listed
    // below is written whole.
    ReserveTouched(sc.keyEdge, static_cast<size_t>(n));
    sc.keyEdge.resize(static_cast<size_t>(n));
    ReserveTouched(sc.keys, static_cast<size_t>(n));
    sc.keys.resize(static_cast<size_t>(n));
    // Each block lists its faces from its start and works out their keys.
    forBlocks([&](int b, int f0, int f1) {
        int k = blockStart[b];
        for (int f = f0; f < f1; ++f) {
            if (!taken(f)) continue;
            FrameSortKey& key = sc.keys[k];
            ChosenEdge& chosen = sc.keyEdge[k++];
            chosen.face = f;
            key.edgeLength = ChooseFrameEdge(mesh, type, true, chosen);
            const int edge = chosen.edge;
            key.orderKey = edge >= 0 && haveLoopEdges ? sc.firstLoopPos[edge] : -1;
            key.edgeSelected = edge >= 0 && mesh.e[edge].GetFlag(MN_SEL);
            key.corners = std::max(mesh.f[f].deg, 0);
        }
    });
    FramePassOrder(sc.keys, haveLoopEdges, loop != 0, type, sc.order);
    // "Global" puts first the first frame in order whose orienting edge touches a selected vertex
    // (MoveGlobalFrameFirst on the records): here on the order, before any record is built.
    if (globalFirst) {
        const auto touches = [&](int key) {
            const int e = sc.keyEdge[key].edge;
            if (e < 0 || e >= mesh.ENum()) return false;
            const MNEdge& ed = mesh.e[e];
            return mesh.v[ed.v1].GetFlag(MN_SEL) || mesh.v[ed.v2].GetFlag(MN_SEL);
        };
        const auto it = std::find_if(sc.order.begin(), sc.order.end(), touches);
        if (it != sc.order.end()) std::rotate(sc.order.begin(), it, it + 1);
    }
    if (grow.joinable()) grow.join();
    if (growFailed) std::rethrow_exception(growFailed);
    // The records' UV side reads the channel as it is before any projection. Projecting along
    // needs that view kept: the channel is missing, empty, or has a map face per face (whose
    // vertices so far a projection only appends to, and each face's own map face is written by
    // its projection, after its record).
    int uvChannel = mapCh, uvVerts = -1;
    if (projectAlong && mapCh >= 0) {
        const MNMap* before = mesh.M(mapCh);
        if (!before) uvChannel = std::numeric_limits<int>::max();  // no UV side at all
        else if (before->FNum() == 0 || before->VNum() == 0) uvVerts = 0;
        else if (before->FNum() == mesh.FNum()) uvVerts = before->VNum();
        else projectAlong = false;
    } else {
        projectAlong = false;
    }
    // Each record built on its own (independent of the others) from its key's edge.
    const auto build = [&](int k) {
        FaceFrame& fr = frames[k];
        if (k < reusedFrames) fr = FaceFrame();
        const int key = sc.order[k];
        fr.BuildWithEdge(mesh, sc.keyEdge[key], sc.keys[key].edgeLength, edgeCenter, uvChannel, -1, uvVerts);
        fr.orderKey = sc.keys[key].orderKey;
    };
    int built = 0, projected = 0;
    if (projectAlong && n > 0) {
        // The first frame goes through the pass's own step (which may make the channel and takes
        // the requests); then, as ProjectSingleFaces would, every other frame is projected on its
        // own, each right after its record is built, while the record and its face are in cache.
        build(0);
        built = projected = 1;
        ProjectGroupAt(mesh, 0, false);
        if (n > 1 && SingleFacesReady(mesh)) {
            MNMap& map = *mesh.M(mapCh);
            const int count = n - 1;
            // The new map vertices' storage grows beside the start positions' pass.
            const size_t base = map.v.size();
            const size_t total = base - static_cast<size_t>(std::max(mesh.f[frames[0].face].deg, 0)) + allCorners;
            if (growFresh.joinable()) growFresh.join();
            if (growFreshFailed) std::rethrow_exception(growFreshFailed);
            const bool fresh = freshVerts.size() == total && base <= total;
            if (fresh) {
                std::copy(map.v.begin(), map.v.end(), freshVerts.begin());
                map.v.swap(freshVerts);
            }
            std::jthread growMap;
            std::exception_ptr growMapFailed;
            if (!fresh && total - base >= 65536)
                growMap = std::jthread([&] {
                    try {
                        ReserveTouched(map.v, total);
                        map.v.resize(total);
                    } catch (...) {
                        growMapFailed = std::current_exception();
                    }
                });
            else if (!fresh)
                map.v.resize(total);
            sc.firstVert.resize(static_cast<size_t>(count) + 1);
            sc.skipped.assign(static_cast<size_t>(count), 0);
            StartPositions(count, base, sc.order.data() + 1);
            if (growMap.joinable()) growMap.join();
            if (growMapFailed) std::rethrow_exception(growMapFailed);
            const size_t centreBase = mapCenters.size();
            if (transformType == 1) mapCenters.resize(centreBase + static_cast<size_t>(count));
            const Point3* translation = global ? &frames.front().origin : nullptr;
            const Matrix3 rotation = AngleRotation();
            // In blocks taken by whichever thread is free, as the work per face varies.
            const int perBlock = unfoldBlock > 0 ? unfoldBlock : 4096;
            const int frameBlocks = (count + perBlock - 1) / perBlock;
            ForEachBlock(frameBlocks, std::max(1, count / (unfoldBlock > 0 ? unfoldBlock : 16384)), [&](int b) {
                for (int k = b * perBlock, end = std::min(count, (b + 1) * perBlock); k < end; ++k) {
                    build(1 + k);
                    ProjectSingleFace(mesh, map, frames[1 + k], k, centreBase, translation, groupCenter != 0, true,
                                      rotation);
                }
            });
            CloseUpSingleFaces(mesh, map, 1, count, total);
            built = projected = n;
        }
    }
    ParallelFor(n - built, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) build(built + k);
    });
    // The chosen edges are not needed once the records are built: freed, so that they do not add
    // to the evaluation's peak memory while the projections grow the map. Projecting along grew
    // the map with them: they are kept for the next evaluation.
    if (projected < n) std::vector<ChosenEdge>().swap(sc.keyEdge);
    return projected;
}

void Kelvane::BuildFramesLiteral(MNMesh& mesh) {
    frames.clear();
    mapCenters.clear();
    std::vector<int> firstLoopPos(static_cast<size_t>(mesh.ENum()), -1);
    for (size_t i = 0; i < loopEdges.size(); ++i) {
        const int e = loopEdges[i];
        if (e >= 0 && e < mesh.ENum() && firstLoopPos[e] < 0) firstLoopPos[e] = static_cast<int>(i);
    }
    for (int f = 0; f < mesh.FNum(); ++f) {
        if (!mesh.f[f].GetFlag(MESH_WORK) || mesh.f[f].GetFlag(MN_DEAD)) continue;
        FaceFrame fr;
        fr.Build(mesh, f, type, edgeCenter, true, mapCh, -1);
        fr.orderKey = fr.edge >= 0 ? firstLoopPos[fr.edge] : -1;
        frames.push_back(fr);
    }
    OrderFrames(mesh, frames, !loopEdges.empty(), loop != 0, type);
}

Kelvane::Projection Kelvane::SizeProjection(const MNMesh& mesh, const FaceFrame& r, const Point3& boxMin,
                                            const Point3& boxMax) {
    Projection p{width, height, length, Matrix3()};
    const TimeValue t = RequestTime();
    if (imageAspectRequested) {
        const float a = GetImageAspect(r.face >= 0 && r.face < mesh.FNum() ? mesh.f[r.face].GetMatID() : 0);
        const float h = p.width / a;
        // An aspect that would put a value that is not finite into the block is not taken.
        if (std::isfinite(a) && std::isfinite(h)) {
            kProp = a;
            p.height = height = h;
            pblock->SetValue(PARAM_K_PROP, t, a);
            pblock->SetValue(PARAM_HEIGHT, t, h);
        }
        imageAspectRequested = false;
    }
    const Point3 d = FitExtent(p, boxMin, boxMax);
    if (fitHeightRequested) {
        p.height = std::fabs(d.y);
        p.width = p.height * kProp;
        if (std::isfinite(p.height) && std::isfinite(p.width)) {
            pblock->SetValue(PARAM_HEIGHT, t, p.height);
            pblock->SetValue(PARAM_WIDTH, t, p.width);
        }
        fitHeightRequested = false;
    }
    if (fitWidthRequested) {
        p.width = std::fabs(d.x);
        p.height = p.width / kProp;
        if (std::isfinite(p.height) && std::isfinite(p.width)) {
            pblock->SetValue(PARAM_HEIGHT, t, p.height);
            pblock->SetValue(PARAM_WIDTH, t, p.width);
        }
        fitWidthRequested = false;
    }
    FinishSize(p, r);
    appliedWidth = p.width;
    appliedHeight = p.height;
    appliedLength = p.length;
    return p;
}

void Kelvane::ComposeMatrix(Projection& p, const FaceFrame& r, const Point3* translation) {
    Point3 centre;
    p.tm = ProjectionMatrix(p, r, translation, &centre);
    if (transformType == 1) mapCenters.push_back(centre);
}

Matrix3 Kelvane::ProjectionMatrix(const Projection& p, const FaceFrame& r, const Point3* translation,
                                  Point3* centre, const Matrix3* rotation) const {
    // The frame's own inverse is kept in the record; a moved origin needs a new one.
    Matrix3 m;
    if (translation) {
        m = r.frame;
        m.SetRow(3, *translation);
        m.ValidateFlags();
        m = Inverse(m);
    } else {
        m = r.frameInv;
    }
    const Matrix3 rotateZ = rotation ? *rotation : AngleRotation();
    const Point3 half(p.width / 2.0f, p.height / 2.0f, p.length / 2.0f);
    const Point3 toUnit(1.0f / half.x, 1.0f / half.y, 1.0f / half.z);
    const Point3 offsets(-uOffset, -vOffset, -wOffset);
    if (transformType == 1) {
        m.Translate(offsets);
        *centre = Inverse(m).GetTrans();
        m = m * rotateZ;
        if (!mapCenter) m.Translate(-half);
        m.Scale(toUnit, true);
    } else {
        m = m * rotateZ;
        if (!mapCenter) m.Translate(-half);
        m.Scale(toUnit, true);
        m.Translate(offsets);
    }
    return m;
}

Matrix3 Kelvane::AngleRotation() const { return RotateZMatrix(angle * 0.0174532924f); }

Point3 Kelvane::FitExtent(Projection& p, const Point3& boxMin, const Point3& boxMax) const {
    // The box's extent (times "kProp" when fitting with "Prop"); with "Fit" it is the size.
    float dx = boxMax.x - boxMin.x, dy = boxMax.y - boxMin.y, dz = boxMax.z - boxMin.z;
    if (fit) {
        if (prop) {
            dx *= kProp;
            dy *= kProp;
            dz *= kProp;
        }
        p.width = std::fabs(dx);
        p.height = std::fabs(dy);
        p.length = std::fabs(dz);
    }
    return Point3(dx, dy, dz);
}

void Kelvane::FinishSize(Projection& p, const FaceFrame& r) const {
    // "Auto width" sizes from the orienting edge; a zero size becomes a tiny one.
    if (autoWidth) {
        p.height = r.edgeLength / width;
        p.width = p.height * kProp;
        p.length = height;
    }
    if (p.height == 0.0f) p.height = 1e-6f;
    if (p.width == 0.0f) p.width = 1e-6f;
    if (p.length == 0.0f) p.length = 1e-6f;
}

Kelvane::Projection Kelvane::SizeWithoutRequests(const FaceFrame& r, const Point3& boxMin,
                                                 const Point3& boxMax) const {
    // SizeProjection with no request pending, writing nothing: safe on the per-face threads.
    Projection p{width, height, length, Matrix3()};
    FitExtent(p, boxMin, boxMax);
    FinishSize(p, r);
    return p;
}

bool Kelvane::SingleFacesReady(const MNMesh& mesh) const {
    const MNMap* map = mesh.M(mapCh);
    return map && map->FNum() == mesh.FNum() && !imageAspectRequested && !fitWidthRequested && !fitHeightRequested;
}

size_t Kelvane::LayOutSingleFaces(MNMap& map, int count) {
    const size_t total = StartPositions(count, map.v.size());
    // The new vertices' storage gets its pages on threads before the resize writes it.
    ReserveTouched(map.v, total);
    map.v.resize(total);
    return total;
}

size_t Kelvane::StartPositions(int count, size_t base, const int* keyOf) {
    // Corner counts summed into start positions: each block's sum on threads (gathering the
    // counts from the keys first when keyOf is given), the blocks' starts in order, then each
    // block's positions on threads.
    EvalScratch& sc = Scratch();
    constexpr int kBlock = 65536;
    const int blocks = (count + kBlock - 1) / kBlock;
    std::vector<size_t> blockStart(static_cast<size_t>(blocks) + 1, 0);
    ParallelFor(blocks, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            size_t sum = 0;
            for (int k = b * kBlock, end = std::min(count, (b + 1) * kBlock); k < end; ++k) {
                if (keyOf) sc.firstVert[k] = sc.keys[keyOf[k]].corners;
                sum += static_cast<size_t>(sc.firstVert[k]);
            }
            blockStart[static_cast<size_t>(b) + 1] = sum;
        }
    }, 1);
    blockStart[0] = base;
    for (int b = 0; b < blocks; ++b) blockStart[static_cast<size_t>(b) + 1] += blockStart[b];
    ParallelFor(blocks, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            size_t total = blockStart[b];
            for (int k = b * kBlock, end = std::min(count, (b + 1) * kBlock); k < end; ++k) {
                const int corners = sc.firstVert[k];
                sc.firstVert[k] = static_cast<int>(total);
                total += static_cast<size_t>(corners);
            }
        }
    }, 1);
    return blockStart[static_cast<size_t>(blocks)];
}

void Kelvane::ProjectSingleFace(MNMesh& mesh, MNMap& map, const FaceFrame& r, int k, size_t centreBase,
                                const Point3* translation, bool centred, bool markDone, const Matrix3& rotation) {
    EvalScratch& sc = Scratch();
    // Only "Fit" sizes from the face's box.
    Point3 boxMin, boxMax;
    if (fit) FaceBox(mesh, r, boxMin, boxMax);
    Projection p = SizeWithoutRequests(r, boxMin, boxMax);
    // A group of one: its mean centroid is the centroid itself.
    const Point3 meanCentroid = r.centroid / 1.0f;
    const Point3* origin = translation ? translation : (centred ? &meanCentroid : nullptr);
    Point3 centre;
    p.tm = ProjectionMatrix(p, r, origin, &centre, &rotation);
    if (transformType == 1) mapCenters[centreBase + static_cast<size_t>(k)] = centre;
    MNFace& fc = mesh.f[r.face];
    // Every frame has a face of its own, so each thread marks only its own faces.
    if (markDone) fc.SetFlag(MESH_DONE);
    if (!MatrixIsFinite(p.tm) || fc.GetFlag(MN_DEAD)) {
        sc.skipped[k] = 1;
        return;
    }
    const UVWMapper mapper(MAP_PLANAR, p.tm, 1, vTile, uTile, wTile, vFlip, uFlip, wFlip);
    MNMapFace& mf = map.f[r.face];
    mf.deg = fc.deg;
    mf.tv.resize(static_cast<size_t>(fc.deg));
    for (int c = 0; c < fc.deg; ++c) {
        mf.tv[c] = sc.firstVert[k] + c;
        map.v[static_cast<size_t>(sc.firstVert[k] + c)] = mapper.MapPoint(mesh.P(fc.vtx[c]));
    }
}

void Kelvane::CloseUpSingleFaces(MNMesh& mesh, MNMap& map, int start, int count, size_t total) {
    // Close up the vertices of faces that were not mapped, from the first of them on.
    EvalScratch& sc = Scratch();
    int shift = 0;
    const int firstSkipped =
        static_cast<int>(std::find(sc.skipped.begin(), sc.skipped.end(), char(1)) - sc.skipped.begin());
    for (int k = firstSkipped; k < count; ++k) {
        const MNFace& fc = mesh.f[frames[start + k].face];
        if (sc.skipped[k]) {
            shift += std::max(fc.deg, 0);
            continue;
        }
        if (shift == 0) continue;
        MNMapFace& mf = map.f[frames[start + k].face];
        for (int c = 0; c < fc.deg; ++c) {
            map.v[static_cast<size_t>(sc.firstVert[k] + c - shift)] = map.v[static_cast<size_t>(sc.firstVert[k] + c)];
            mf.tv[c] -= shift;
        }
    }
    map.v.resize(total - static_cast<size_t>(shift));
    // The sizes of the last projection are the ones applied.
    const FaceFrame& last = frames.back();
    Point3 boxMin, boxMax;
    FaceBox(mesh, last, boxMin, boxMax);
    const Projection p = SizeWithoutRequests(last, boxMin, boxMax);
    appliedWidth = p.width;
    appliedHeight = p.height;
    appliedLength = p.length;
}

int Kelvane::ProjectSingleFaces(MNMesh& mesh, size_t first, const Point3* translation, bool centred,
                                bool markDone) {
    // Every frame from `first` on is a projection of its own face, appending one map vertex per
    // corner in frame order. Each face is sized, composed and mapped on its own, on a few
    // threads, into the vertices it would get if every face is mapped; faces whose matrix is not
    // finite (left as they were) are then closed up. Without a translation the frame is moved to
    // the face's centroid when `centred`; `markDone` marks the faces taken. Returns the frames done.
    const int n = static_cast<int>(frames.size()), start = static_cast<int>(first);
    if (start >= n || !SingleFacesReady(mesh)) return start;
    MNMap& map = *mesh.M(mapCh);
    EvalScratch& sc = Scratch();
    const int count = n - start;
    sc.firstVert.resize(static_cast<size_t>(count) + 1);
    sc.skipped.assign(static_cast<size_t>(count), 0);
    // Each face's corner count gathered on the threads, then summed into start positions.
    ParallelFor(count, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) sc.firstVert[k] = std::max(mesh.f[frames[start + k].face].deg, 0);
    });
    const size_t total = LayOutSingleFaces(map, count);
    const Matrix3 rotation = AngleRotation();
    const size_t centreBase = mapCenters.size();
    if (transformType == 1) mapCenters.resize(centreBase + static_cast<size_t>(count));
    ParallelFor(count, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            ProjectSingleFace(mesh, map, frames[start + k], k, centreBase, translation, centred, markDone, rotation);
    });
    CloseUpSingleFaces(mesh, map, start, count, total);
    return n;
}

void Kelvane::MapFaces(MNMesh& mesh, const Projection& p, const std::vector<int>& faces) {
    // A degenerate frame or size never writes values that are not finite: those faces keep theirs.
    if (!MatrixIsFinite(p.tm)) return;
    // Tiles and flips go to the mapper crosswise: its u is along the orienting edge.
    const UVWMapper mapper(MAP_PLANAR, p.tm, 1, vTile, uTile, wTile, vFlip, uFlip, wFlip);
    mesh.ApplyMapper(mapper, mapCh, faces);
}

void Kelvane::SelectWorkingFaces(MNMesh& mesh) {
    ParallelFor(mesh.FNum(), [&](int begin, int end) {
        for (int i = begin; i < end; ++i) mesh.f[i].SetFlag(MN_SEL, mesh.f[i].GetFlag(MESH_WORK));
    }, 65536);
}

bool Kelvane::GroupJoins(const MNMesh& mesh, const FaceFrame& r, const FaceFrame& b) const {
    const MNFace& bf = mesh.f[b.face];
    if (!bf.GetFlag(MESH_WORK) || bf.GetFlag(MN_DEAD) || bf.GetFlag(MESH_DONE)) return false;
    const bool faceTest = parallelFace && IsParallel(r.normal, b.normal, trshFace, true);
    const bool edgeTest = parallel && IsParallel(r.axisX, b.axisX, trsh, false);
    const bool smoothTest = MatchSmoothGroups(mesh.f[r.face], bf);
    return condition != 0 ? (faceTest || edgeTest || smoothTest)
                          : ((!parallelFace || faceTest) && (!parallel || edgeTest) && (!bySmooth || smoothTest));
}

void Kelvane::IndexGroupCandidates(const MNMesh& mesh) {
    EvalScratch& sc = Scratch();
    const int n = static_cast<int>(frames.size());
    const bool smoothCan = bySmooth && (smoothType == 0 || smoothType == 1);
    sc.everyFrame.resize(n);
    if (parallelFace) sc.dirs.resize(n);
    if (parallel) sc.axisDirs.resize(n);
    if (smoothCan) sc.masks.resize(n);
    // The criteria of every frame copied into compact arrays, on threads.
    ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            sc.everyFrame[i] = i;
            if (parallelFace) sc.dirs[i] = frames[i].normal;
            if (parallel) sc.axisDirs[i] = frames[i].axisX;
            if (smoothCan) sc.masks[i] = mesh.f[frames[i].face].smGroup;
        }
    });
    sc.useNormals = parallelFace && sc.normals.Build(sc.dirs, trshFace);
    sc.useAxes = parallel && sc.axes.Build(sc.axisDirs, trsh);
    sc.useSmooth = smoothCan && sc.smooth.Build(sc.masks, smoothType);
}

void Kelvane::CollectGroupCandidates(const MNMesh&, int leader) {
    EvalScratch& sc = Scratch();
    sc.candidates.clear();
    sc.candidateRuns.clear();
    std::vector<char>& takenFlags = sc.frameTaken;
    const auto taken = [&takenFlags](int k) { return takenFlags[k] != 0; };
    const int i = leader;
    const bool smoothCan = bySmooth && (smoothType == 0 || smoothType == 1);
    // GroupJoins for a frame from the lists: its face is live, working and not yet done (so are
    // all the frames' faces, and the lists drop the taken ones), and the criteria are read from
    // the lists' compact copies of the normals, axes and smoothing groups. A frame that joins is
    // taken at once, so that a later list of the same query does not offer it again.
    const auto accept = [&](int k) {
        const bool faceTest = parallelFace && IsParallel(sc.dirs[i], sc.dirs[k], trshFace, true);
        const bool edgeTest = parallel && IsParallel(sc.axisDirs[i], sc.axisDirs[k], trsh, false);
        const DWORD shared = smoothCan ? sc.masks[i] & sc.masks[k] : 0;
        const bool smoothTest = smoothCan && (smoothType == 0 ? shared != 0 : shared == 0);
        const bool joins = condition != 0
                               ? (faceTest || edgeTest || smoothTest)
                               : ((!parallelFace || faceTest) && (!parallel || edgeTest) && (!bySmooth || smoothTest));
        if (joins) takenFlags[k] = 1;
        return joins;
    };
    // Which criteria can join a frame at all, and whether each has a list that answers for this
    // leader.
    struct Source {
        bool on, answers;
        int which;
    };
    const Source sources[] = {
        {parallelFace != 0, sc.useNormals && DirectionBuckets::Answers(sc.dirs.empty() ? Point3() : sc.dirs[i]), 0},
        {parallel != 0, sc.useAxes && DirectionBuckets::Answers(sc.axisDirs.empty() ? Point3() : sc.axisDirs[i]), 1},
        {smoothCan, sc.useSmooth, 2}};
    auto collect = [&](int which) {
        if (which == 0) sc.normals.Collect(sc.dirs[i], false, taken, accept, sc.candidates, sc.candidateRuns);
        else if (which == 1) sc.axes.Collect(sc.axisDirs[i], true, taken, accept, sc.candidates, sc.candidateRuns);
        else sc.smooth.Collect(sc.masks[i], taken, accept, sc.candidates, sc.candidateRuns);
    };
    bool everything = false;
    if (condition != 0) {
        // Any criterion joins: the union of every criterion's candidates.
        for (const Source& s : sources)
            if (s.on && !s.answers) everything = true;
        if (!everything)
            for (const Source& s : sources)
                if (s.on) collect(s.which);
    } else {
        // Every criterion must hold: one criterion's list is enough; a "By smooth group" that can
        // never hold joins nothing.
        if (bySmooth && !smoothCan) return;
        everything = true;
        for (const Source& s : sources)
            if (s.on && s.answers) {
                collect(s.which);
                everything = false;
                break;
            }
    }
    if (everything) {
        sc.candidateRuns.push_back(0);
        CollectLive(sc.everyFrame, taken, accept, sc.candidates);
    }
    MergeRuns(sc.candidates, sc.candidateRuns, sc.mergeBuffer);
}

void Kelvane::ProjectListedGroups(MNMesh& mesh) {
    EvalScratch& sc = Scratch();
    GroupSlots& slots = sc.groupSlots;
    const int n = static_cast<int>(frames.size());
    // The groups, leader by leader: which frames are taken is all that a later leader reads of
    // an earlier group, so the groups are found before any is boxed or mapped.
    std::vector<char>& taken = sc.frameTaken;
    taken.assign(frames.size(), 0);
    slots.start.clear();
    slots.frame.clear();
    for (int i = 0; i < n; ++i) {
        if (taken[i]) continue;
        // Every frame before the leader is taken already; the lists give the rest that join it,
        // in frame order, taken.
        taken[i] = 1;
        CollectGroupCandidates(mesh, i);
        slots.start.push_back(static_cast<int>(slots.frame.size()));
        slots.frame.push_back(i);
        slots.frame.insert(slots.frame.end(), sc.candidates.begin(), sc.candidates.end());
    }
    const int groups = static_cast<int>(slots.start.size());
    slots.start.push_back(static_cast<int>(slots.frame.size()));
    const int perThread = unfoldBlock > 0 ? unfoldBlock : 16384;
    BoxGroupSlots(mesh, frames, slots, perThread);
    // Each group sized and given its matrix in turn (the sizing takes the requests and keeps the
    // last sizes), as the plain pass does.
    sc.groupMappers.resize(static_cast<size_t>(groups));
    sc.groupMapped.assign(static_cast<size_t>(groups), 0);
    bool anyMapped = false;
    for (int g = 0; g < groups; ++g) {
        const FaceFrame& r = frames[slots.frame[slots.start[g]]];
        Point3 boxMin = r.centroid * r.frameInv, boxMax = boxMin;
        FoldGroupBox(slots, g, boxMin, boxMax);
        Point3 meanCentroid;
        if (groupCenter && !global) {
            Point3 sum = r.centroid;
            for (int s = slots.start[g] + 1; s < slots.start[g + 1]; ++s) sum += frames[slots.frame[s]].centroid;
            meanCentroid = sum / static_cast<float>(slots.start[g + 1] - slots.start[g]);
        }
        Projection p = SizeProjection(mesh, r, boxMin, boxMax);
        const Point3* origin = global ? &frames.front().origin : (groupCenter ? &meanCentroid : nullptr);
        ComposeMatrix(p, r, origin);
        // A degenerate frame or size never writes values that are not finite: those faces keep theirs.
        if (!MatrixIsFinite(p.tm)) continue;
        sc.groupMappers[g] = UVWMapper(MAP_PLANAR, p.tm, 1, vTile, uTile, wTile, vFlip, uFlip, wFlip);
        sc.groupMapped[g] = 1;
        anyMapped = true;
    }
    // The channel made ready as the first mapping would (a mapper on no faces does only that).
    if (anyMapped) mesh.ApplyMapper(sc.groupMappers[0], mapCh, std::vector<int>());
    MNMap* map = anyMapped ? mesh.M(mapCh) : nullptr;
    if (map && map->FNum() != mesh.FNum()) map = nullptr;
    if (!map) sc.groupMapped.assign(static_cast<size_t>(groups), 0);
    MNMap none;
    MapGroupSlots(mesh, map ? *map : none, slots, sc.groupMappers, sc.groupMapped, perThread);
}

void Kelvane::ProjectGroupAt(MNMesh& mesh, size_t i, bool grouping) {
    std::vector<int>& group = Scratch().group;
    const FaceFrame& r = frames[i];
    if (mesh.f[r.face].GetFlag(MESH_DONE)) return;
    Point3 boxMin, boxMax;
    FaceBox(mesh, r, boxMin, boxMax);
    Point3 sum = r.centroid;
    int n = 1;
    group.assign(1, r.face);
    if (grouping)
        for (size_t k = 0; k < frames.size(); ++k) {
            if (k == i || !GroupJoins(mesh, r, frames[k])) continue;
            const FaceFrame& b = frames[k];
            GrowFaceBox2D(mesh, b.face, r.frameInv, boxMin, boxMax);
            sum += b.centroid;
            ++n;
            mesh.f[b.face].SetFlag(MESH_DONE | MN_SEL);
            group.push_back(b.face);
        }
    const Point3 meanCentroid = sum / static_cast<float>(n);
    mesh.f[r.face].SetFlag(MESH_DONE | MN_SEL);
    Projection p = SizeProjection(mesh, r, boxMin, boxMax);
    const Point3* origin = global ? &frames.front().origin : (groupCenter ? &meanCentroid : nullptr);
    ComposeMatrix(p, r, origin);
    MapFaces(mesh, p, group);
    // Only the group's faces were selected.
    for (int f : group) mesh.f[f].ClearFlag(MN_SEL);
}

void Kelvane::ProjectGroups(MNMesh& mesh) {
    const bool grouping = AnyGroupCriterion();
    // Without grouping the frame pass projects the frames as it builds them.
    const size_t projected = static_cast<size_t>(BuildFrames(mesh, MN_SEL | MESH_DONE, global != 0, !grouping));
    // The frame pass put the "Global" frame first already, except in its plain form.
    if (global && literalScans) MoveGlobalFrameFirst(mesh, frames);
    if (grouping && !literalScans) IndexGroupCandidates(mesh);
    // Every mapped corner gets a new map vertex: room for all of them at once. The frames are
    // those of the live working faces, counted here in face order.
    MNMap* map = mesh.M(mapCh);
    if (map && projected == 0) {
        std::atomic<size_t> corners{0};
        ParallelFor(mesh.FNum(), [&](int begin, int end) {
            size_t own = 0;
            for (int i = begin; i < end; ++i) {
                const MNFace& f = mesh.f[i];
                if (f.GetFlag(MESH_WORK) && !f.GetFlag(MN_DEAD)) own += static_cast<size_t>(std::max(f.deg, 0));
            }
            corners += own;
        }, 65536);
        map->v.reserve(map->v.size() + corners);
    }
    EvalScratch& sc = Scratch();
    // Grouping through the lists has a pass of its own; the loop below groups by scanning every
    // frame (literalScans) or projects each frame on its own.
    const bool listed = grouping && !literalScans;
    if (listed) ProjectListedGroups(mesh);
    for (size_t i = projected; i < frames.size() && !listed; ++i) {
        // Without grouping every frame is a projection of its own: once the first one has made
        // the channel and taken the requests, the rest go at once.
        if (!grouping && !literalScans && i > 0) {
            i = static_cast<size_t>(
                ProjectSingleFaces(mesh, i, global ? &frames.front().origin : nullptr, groupCenter != 0, true));
            if (i >= frames.size()) break;
        }
        ProjectGroupAt(mesh, i, grouping);
    }
    SelectWorkingFaces(mesh);
    if (!continued) return;
    mesh.ClearFFlags(MESH_DONE);
    IndexFramesByVertex(mesh);
    const int levelCount = static_cast<int>(levels.size());
    for (size_t d = 0; d < frames.size(); ++d) {
        if (frames[d].edge < 0 || !mesh.e[frames[d].edge].GetFlag(MN_SEL)) continue;
        for (int g = 0; g < levelCount; ++g) PropagateContinuity(mesh, static_cast<int>(d), g, false);
    }
    for (size_t d = 0; d < frames.size(); ++d) {
        if (mesh.f[frames[d].face].GetFlag(MESH_DONE)) continue;
        for (int g = 0; g < levelCount; ++g) PropagateContinuity(mesh, static_cast<int>(d), g, false);
    }
    // Indexed walks aligned the compact axes: the records take them back.
    if (sc.continuityIndexed)
        for (FaceFrame& fr : frames) {
            fr.axisX = sc.faceAxes[fr.face].x;
            fr.axisY = sc.faceAxes[fr.face].y;
        }
    sc.continuityIndexed = false;
    SelectWorkingFaces(mesh);
}

void Kelvane::ProjectAllAsOne(MNMesh& mesh) {
    BuildFrames(mesh);
    if (frames.empty()) return;
    mesh.PropegateComponentFlags(MNM_SL_FACE, MN_SEL, MNM_SL_FACE, MESH_WORK, FALSE, TRUE);
    const FaceFrame& r = frames.front();
    Point3 boxMin, boxMax;
    FaceBox(mesh, r, boxMin, boxMax);
    Projection p = SizeProjection(mesh, r, boxMin, boxMax);
    ComposeMatrix(p, r, nullptr);
    if (!MatrixIsFinite(p.tm)) return;
    const UVWMapper mapper(MAP_PLANAR, p.tm, 1, vTile, uTile, wTile, vFlip, uFlip, wFlip);
    mesh.ApplyMapper(mapper, mapCh, TRUE);
}

void Kelvane::ProjectEachFace(MNMesh& mesh) {
    BuildFrames(mesh, MN_SEL | MESH_DONE);
    std::vector<int>& group = Scratch().group;
    if (global) MoveGlobalFrameFirst(mesh, frames);
    for (size_t i = 0; i < frames.size(); ++i) {
        // After the first projection has made the channel and taken the requests, the rest go at once.
        if (!literalScans && i > 0) {
            i = static_cast<size_t>(
                ProjectSingleFaces(mesh, i, global ? &frames.front().origin : nullptr, false, false));
            if (i >= frames.size()) break;
        }
        const FaceFrame& r = frames[i];
        Point3 boxMin, boxMax;
        FaceBox(mesh, r, boxMin, boxMax);
        Projection p = SizeProjection(mesh, r, boxMin, boxMax);
        ComposeMatrix(p, r, global ? &frames.front().origin : nullptr);
        mesh.f[r.face].SetFlag(MN_SEL);
        group.assign(1, r.face);
        MapFaces(mesh, p, group);
        mesh.f[r.face].ClearFlag(MN_SEL);
    }
    if (AnyGroupCriterion()) {
        IndexFramesByFace(mesh);
        Scratch().groupFloodLinks.clear();
        for (size_t k = 0; k < frames.size(); ++k) {
            mesh.f[frames[k].face].SetFlag(MESH_DONE);
            FloodUnfoldByGroup(mesh, static_cast<int>(k));
        }
        UnfoldListedGroupFloods(mesh);
    }
    SelectWorkingFaces(mesh);
}
