#include "MNMesh.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Arrays shorter than this are copied (or given storage) on the calling thread: below it the
// threads cost more than they save.
constexpr size_t kThreadedCopy = 262144;
// The fewest items a thread takes in a copy, and in a pass over flags.
constexpr size_t kCopyPerThread = 65536;
constexpr size_t kFlagsPerThread = 131072;
// Map channels with fewer vertices and faces than this are cleaned up on the calling thread.
constexpr size_t kThreadedCollapse = 1048576;

// Runs fn(begin, end) over 0 .. n - 1 in contiguous blocks of at least minPerThread on up to 8
// threads.
template <class Fn>
void OnThreads(size_t n, size_t minPerThread, Fn fn) {
    static const size_t hw = std::max(1u, std::thread::hardware_concurrency());  // asked once: it reads a file
    const size_t threads = std::min({hw, size_t{8}, std::max(size_t{1}, n / minPerThread)});
    const size_t block = (n + threads - 1) / threads;
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        const size_t begin = std::min(n, t * block), end = std::min(n, begin + block);
        pool.emplace_back([&fn, begin, end] { fn(begin, end); });
    }
    fn(0, std::min(n, block));
    for (std::thread& th : pool) th.join();
}

// Resizes items to n. Where that needs new storage, the storage gets its pages on threads first
// (a write to each), so that the resize does not fault every page on one thread.
template <class T>
void ResizeFresh(std::vector<T>& items, size_t n) {
    if (n >= kThreadedCopy && items.capacity() < n) {
        std::vector<T> fresh;
        fresh.reserve(n);
        auto* bytes = reinterpret_cast<unsigned char*>(fresh.data());
        constexpr size_t kPage = 4096;
        OnThreads(n * sizeof(T) / kPage, 256, [bytes](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) *static_cast<volatile unsigned char*>(bytes + k * kPage) = 0;
        });
        // The items kept move into the new storage, as a growing resize would move them.
        std::move(items.begin(), items.end(), std::back_inserter(fresh));
        items.swap(fresh);
    }
    items.resize(n);
}

// dst becomes an element-by-element copy of src. A large array is copied on threads; new storage
// gets its pages on the threads first, so that sizing it does not fault every page on one thread.
template <class T>
void CopyItems(std::vector<T>& dst, const std::vector<T>& src) {
    const size_t n = src.size();
    if (n < kThreadedCopy) {
        dst = src;
        return;
    }
    ResizeFresh(dst, n);
    T* out = dst.data();
    const T* in = src.data();
    OnThreads(n, kCopyPerThread, [out, in](size_t begin, size_t end) { std::copy(in + begin, in + end, out + begin); });
}

}  // namespace

void MNMap::CollapseDeadFaces(const MNFace* faces, int numFaces) {
    const size_t n = static_cast<size_t>(std::max(std::min(numFaces, FNum()), 0));
    auto collapse = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (!faces[i].GetFlag(MN_DEAD)) continue;
            f[i].deg = 0;
            f[i].tv.clear();
        }
    };
    if (n < kThreadedCopy) collapse(0, n);
    else OnThreads(n, kFlagsPerThread, collapse);
}

void MNMap::CollapseDeadVerts(const MNFace* faces, int numFaces) {
    CollapseDeadFaces(faces, numFaces);
    const int count = VNum();
    const size_t nv = v.size(), nf = f.size();
    if (nv < kThreadedCollapse && nf < kThreadedCollapse) {
        // A small channel on the calling thread: the used vertices marked, moved down in place (a
        // vertex's new index is never above its old one) and the corners renumbered.
        std::vector<int> remap(nv, -1);
        for (const MNMapFace& mf : f)
            for (int t : mf.tv)
                if (t >= 0 && t < count) remap[t] = 0;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (remap[i] < 0) continue;
            remap[i] = kept;
            v[kept++] = v[i];
        }
        // Shrunk in size only: the storage stays with the channel.
        v.resize(static_cast<size_t>(kept));
        for (MNMapFace& mf : f)
            for (int& t : mf.tv) t = (t >= 0 && t < count) ? remap[t] : -1;
        return;
    }
    // A large channel on a few threads, in passes that each start them (the results are the same).
    // The vertices some face uses; whether a face holds an index outside the channel.
    std::unique_ptr<unsigned char[]> used(new unsigned char[nv]);
    OnThreads(nv, kCopyPerThread, [&](size_t begin, size_t end) { std::fill(used.get() + begin, used.get() + end, 0); });
    std::atomic<bool> outside{false};
    OnThreads(nf, kFlagsPerThread, [&](size_t begin, size_t end) {
        bool own = false;
        for (size_t i = begin; i < end; ++i)
            for (int t : f[i].tv) {
                if (t >= 0 && t < count) std::atomic_ref<unsigned char>(used[t]).store(1, std::memory_order_relaxed);
                else own = true;
            }
        if (own) outside.store(true, std::memory_order_relaxed);
    });
    // Kept vertices by block of vertices, and where each block's kept vertices go.
    const size_t block = std::max<size_t>((nv + 63) / 64, 1);
    const size_t blocks = (nv + block - 1) / block;
    std::vector<size_t> keptBefore(blocks + 1, 0);
    OnThreads(blocks, 1, [&](size_t begin, size_t end) {
        for (size_t b = begin; b < end; ++b) {
            const size_t first = b * block, last = std::min(nv, first + block);
            keptBefore[b + 1] = static_cast<size_t>(std::count(used.get() + first, used.get() + last, 1));
        }
    });
    for (size_t b = 0; b < blocks; ++b) keptBefore[b + 1] += keptBefore[b];
    const size_t kept = keptBefore[blocks];
    if (kept == nv) {
        // Every vertex is used: each keeps its index, and only indices outside the channel change.
        if (outside.load())
            OnThreads(nf, kFlagsPerThread, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i)
                    for (int& t : f[i].tv)
                        if (t < 0 || t >= count) t = -1;
            });
        return;
    }
    // A kept vertex's new index is its count of kept vertices before it. The kept vertices move
    // down in place: a vertex's new index is never above its old one, so a block moving in order
    // overwrites only what it has read already, or what a block before it has yet to read: the
    // kept vertices of a block at or past where the next block's go are set aside first.
    std::unique_ptr<int[]> remap(new int[nv]);  // every entry is written below
    auto asideFrom = [&](size_t b) { return std::max(b * block, keptBefore[b + 1]); };
    std::vector<size_t> asideBefore(blocks + 1, 0);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t from = asideFrom(b), last = std::min(nv, (b + 1) * block);
        const size_t n = from < last ? static_cast<size_t>(std::count(used.get() + from, used.get() + last, 1)) : 0;
        asideBefore[b + 1] = asideBefore[b] + n;
    }
    if (asideBefore[blocks] > nv / 8) {
        int next = 0;
        for (size_t i = 0; i < nv; ++i) {
            remap[i] = used[i] ? next : -1;
            if (used[i]) v[next++] = v[i];
        }
    } else {
        std::vector<UVVert> aside(asideBefore[blocks]);
        OnThreads(blocks, 1, [&](size_t begin, size_t end) {
            for (size_t b = begin; b < end; ++b) {
                size_t k = asideBefore[b];
                for (size_t i = asideFrom(b), last = std::min(nv, (b + 1) * block); i < last; ++i)
                    if (used[i]) aside[k++] = v[i];
            }
        });
        OnThreads(blocks, 1, [&](size_t begin, size_t end) {
            for (size_t b = begin; b < end; ++b) {
                const size_t from = asideFrom(b);
                size_t k = asideBefore[b];
                int next = static_cast<int>(keptBefore[b]);
                for (size_t i = b * block, last = std::min(nv, (b + 1) * block); i < last; ++i) {
                    if (!used[i]) {
                        remap[i] = -1;
                        continue;
                    }
                    remap[i] = next;
                    v[next++] = i < from ? v[i] : aside[k++];
                }
            }
        });
    }
    // Shrunk in size only: the storage stays with the channel.
    v.resize(kept);
    OnThreads(nf, kFlagsPerThread, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int& t : f[i].tv) t = (t >= 0 && t < count) ? remap[t] : -1;
    });
}

MNMesh& MNMesh::operator=(const MNMesh& o) {
    if (this == &o) return *this;
    CopyItems(v, o.v);
    CopyItems(e, o.e);
    CopyItems(f, o.f);
    m.resize(o.m.size());
    for (size_t ch = 0; ch < o.m.size(); ++ch) {
        CopyItems(m[ch].f, o.m[ch].f);
        CopyItems(m[ch].v, o.m[ch].v);
    }
    selLevel = o.selLevel;
    return *this;
}

void MNMesh::SetMapNum(int n) {
    if (n < 0) n = 0;
    if (n > MAX_MESHMAPS) n = MAX_MESHMAPS;
    m.resize(n);
}

bool MNMesh::MapHasData(int ch) const {
    const MNMap* map = M(ch);
    return map && map->FNum() == FNum() && map->VNum() > 0;
}

void MNMesh::Init() {
    v.clear();
    e.clear();
    f.clear();
    m.clear();
    selLevel = MNM_SL_OBJECT;
}

namespace {

// The smallest vertex a face lists twice, or -1.
int SmallestRepeated(const std::vector<int>& c) {
    if (c.size() <= 16) {
        int found = -1;
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = i + 1; j < c.size(); ++j)
                if (c[i] == c[j] && (found < 0 || c[i] < found)) found = c[i];
        return found;
    }
    std::vector<int> sorted(c);
    std::sort(sorted.begin(), sorted.end());
    const auto dup = std::adjacent_find(sorted.begin(), sorted.end());
    return dup == sorted.end() ? -1 : *dup;
}

}  // namespace

bool MNMesh::Build(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces, MeshBuildError* err) {
    Init();
    auto fail = [&](int face, std::string msg) {
        Init();
        if (err) *err = {face, std::move(msg)};
        return false;
    };
    v.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) v[i].p = points[i];
    // Edges by their lower vertex: each vertex has a slot for every corner whose edge it is the
    // lower end of, holding (higher vertex, edge). A look-up scans the few slots of one vertex.
    const int vn = VNum();
    std::vector<int> slotStart(static_cast<size_t>(vn) + 1, 0);
    size_t corners = 0;
    for (const std::vector<int>& c : faces) {
        corners += c.size();
        for (size_t i = 0; i < c.size(); ++i) {
            const int lo = std::min(c[i], c[(i + 1) % c.size()]);
            if (lo >= 0 && lo < vn) ++slotStart[lo + 1];
        }
    }
    for (int k = 0; k < vn; ++k) slotStart[k + 1] += slotStart[k];
    std::vector<std::pair<int, int>> slots(static_cast<size_t>(slotStart[vn]));
    std::vector<int> used(static_cast<size_t>(vn), 0);
    e.reserve(corners / 2 + 1);
    f.resize(faces.size());
    for (size_t fi = 0; fi < faces.size(); ++fi) {
        const std::vector<int>& c = faces[fi];
        const int face = static_cast<int>(fi);
        if (c.size() < 3) return fail(face, "a face needs at least 3 corners, this one has " + std::to_string(c.size()));
        for (int vi : c)
            if (vi < 0 || vi >= VNum())
                return fail(face, "vertex index " + std::to_string(vi) + " is outside the mesh's " +
                                      std::to_string(VNum()) + " vertices");
        if (const int dup = SmallestRepeated(c); dup >= 0)
            return fail(face, "the face uses vertex " + std::to_string(dup) + " twice");
        MNFace& nf = f[fi];
        nf.deg = static_cast<int>(c.size());
        nf.vtx = c;
        nf.edg.assign(c.size(), -1);
        for (size_t i = 0; i < c.size(); ++i) {
            const int a = c[i], b = c[(i + 1) % c.size()];
            const int lo = std::min(a, b), hi = std::max(a, b);
            std::pair<int, int>* first = slots.data() + slotStart[lo];
            std::pair<int, int>* last = first + used[lo];
            std::pair<int, int>* it = std::find_if(first, last, [hi](const std::pair<int, int>& s) { return s.first == hi; });
            if (it == last) {
                MNEdge ne;
                ne.v1 = a;
                ne.v2 = b;
                ne.f1 = face;
                e.push_back(ne);
                *last = {hi, ENum() - 1};
                ++used[lo];
                nf.edg[i] = ENum() - 1;
            } else {
                MNEdge& ex = e[it->second];
                if (ex.f2 >= 0)
                    return fail(face, "the edge between vertices " + std::to_string(a) + " and " + std::to_string(b) +
                                          " is used by more than two faces");
                ex.f2 = face;
                nf.edg[i] = it->second;
            }
        }
    }
    return true;
}

namespace {

// Calls fn(toIndex) for every component of toLevel that is, or touches, from component i.
template <class Fn>
void ForTouching(const MNMesh& mesh, int fromLevel, int i, int toLevel, Fn fn) {
    if (fromLevel == toLevel) {
        fn(i);
        return;
    }
    switch (fromLevel) {
    case MNM_SL_FACE: {
        const MNFace& fc = mesh.f[i];
        if (toLevel == MNM_SL_VERTEX)
            for (int vv : fc.vtx) fn(vv);
        else if (toLevel == MNM_SL_EDGE)
            for (int ee : fc.edg) fn(ee);
        break;
    }
    case MNM_SL_EDGE: {
        const MNEdge& ed = mesh.e[i];
        if (toLevel == MNM_SL_VERTEX) {
            fn(ed.v1);
            fn(ed.v2);
        } else if (toLevel == MNM_SL_FACE) {
            if (ed.f1 >= 0) fn(ed.f1);
            if (ed.f2 >= 0) fn(ed.f2);
        }
        break;
    }
    case MNM_SL_VERTEX: {
        if (toLevel == MNM_SL_EDGE) {
            for (int k = 0; k < mesh.ENum(); ++k)
                if (mesh.e[k].v1 == i || mesh.e[k].v2 == i) fn(k);
        } else if (toLevel == MNM_SL_FACE) {
            for (int k = 0; k < mesh.FNum(); ++k)
                for (int vv : mesh.f[k].vtx)
                    if (vv == i) {
                        fn(k);
                        break;
                    }
        }
        break;
    }
    default:
        break;
    }
}

int LevelCount(const MNMesh& mesh, int level) {
    switch (level) {
    case MNM_SL_VERTEX: return mesh.VNum();
    case MNM_SL_EDGE: return mesh.ENum();
    case MNM_SL_FACE: return mesh.FNum();
    default: return 0;
    }
}

MNFlags& Component(MNMesh& mesh, int level, int i) {
    if (level == MNM_SL_VERTEX) return mesh.v[i];
    if (level == MNM_SL_EDGE) return mesh.e[i];
    return mesh.f[i];
}

// Within one level each component touches only itself: those carrying fromFlag take toFlag.
template <class Item>
int PropagateWithinLevel(std::vector<Item>& items, DWORD toFlag, DWORD fromFlag, bool set) {
    std::atomic<int> changed{0};
    OnThreads(items.size(), kFlagsPerThread, [&](size_t begin, size_t end) {
        int own = 0;
        for (size_t i = begin; i < end; ++i) {
            Item& c = items[i];
            if (!c.GetFlag(fromFlag)) continue;
            const DWORD before = c.flags;
            c.SetFlag(toFlag, set);
            if (c.flags != before) ++own;
        }
        changed += own;
    });
    return changed;
}

template <class Item>
void ClearItemFlags(std::vector<Item>& items, DWORD fl) {
    OnThreads(items.size(), kFlagsPerThread, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) items[i].ClearFlag(fl);
    });
}

}  // namespace

int MNMesh::PropegateComponentFlags(int toLevel, DWORD toFlag, int fromLevel, DWORD fromFlag, BOOL ampersand,
                                    BOOL set) {
    const int nTo = LevelCount(*this, toLevel), nFrom = LevelCount(*this, fromLevel);
    if (nTo == 0 || nFrom == 0) return 0;
    if (fromLevel == toLevel) {
        if (toLevel == MNM_SL_VERTEX) return PropagateWithinLevel(v, toFlag, fromFlag, set != FALSE);
        if (toLevel == MNM_SL_EDGE) return PropagateWithinLevel(e, toFlag, fromFlag, set != FALSE);
        return PropagateWithinLevel(f, toFlag, fromFlag, set != FALSE);
    }
    // touched[k]: 0 untouched, 1 touched only by flagged components, 2 touched by an unflagged one.
    std::vector<char> touched(nTo, 0);
    if (!ampersand && fromLevel == MNM_SL_FACE) {
        // Only 1 is ever written: faces go on threads, writing it to shared entries atomically.
        OnThreads(static_cast<size_t>(nFrom), kFlagsPerThread, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                if (!f[i].GetFlag(fromFlag)) continue;
                ForTouching(*this, fromLevel, static_cast<int>(i), toLevel, [&](int k) {
                    if (k >= 0 && k < nTo) std::atomic_ref<char>(touched[k]).store(1, std::memory_order_relaxed);
                });
            }
        });
        std::atomic<int> changed{0};
        OnThreads(static_cast<size_t>(nTo), kFlagsPerThread, [&](size_t begin, size_t end) {
            int own = 0;
            for (size_t k = begin; k < end; ++k) {
                if (touched[k] != 1) continue;
                MNFlags& c = Component(*this, toLevel, static_cast<int>(k));
                const DWORD before = c.flags;
                c.SetFlag(toFlag, set != FALSE);
                if (c.flags != before) ++own;
            }
            changed += own;
        });
        return changed;
    }
    for (int i = 0; i < nFrom; ++i) {
        const bool has = Component(*this, fromLevel, i).GetFlag(fromFlag);
        if (!has && !ampersand) continue;
        ForTouching(*this, fromLevel, i, toLevel, [&](int k) {
            if (k < 0 || k >= nTo) return;
            if (!has) touched[k] = 2;
            else if (touched[k] == 0) touched[k] = 1;
        });
    }
    int changed = 0;
    for (int k = 0; k < nTo; ++k) {
        if (touched[k] != 1) continue;
        MNFlags& c = Component(*this, toLevel, k);
        const DWORD before = c.flags;
        c.SetFlag(toFlag, set != FALSE);
        if (c.flags != before) ++changed;
    }
    return changed;
}

void MNMesh::ClearVFlags(DWORD fl) { ClearItemFlags(v, fl); }
void MNMesh::ClearEFlags(DWORD fl) { ClearItemFlags(e, fl); }
void MNMesh::ClearFFlags(DWORD fl) { ClearItemFlags(f, fl); }

bool MNMesh::PrepareMapChannel(int channel) {
    if (channel < 0 || channel >= MAX_MESHMAPS) return false;
    if (channel >= MNum()) SetMapNum(channel + 1);
    MNMap& map = m[channel];
    if (map.FNum() == FNum()) return true;
    // A channel without data: one (0, 0, 0) vertex that every corner points at.
    map.ClearAndFree();
    // Room for the vertex every corner points at and one new vertex per corner of a mapping;
    // the corners counted on threads.
    std::atomic<size_t> corners{0};
    OnThreads(f.size(), kFlagsPerThread, [&](size_t begin, size_t end) {
        size_t own = 0;
        for (size_t i = begin; i < end; ++i) own += static_cast<size_t>(std::max(f[i].deg, 0));
        corners += own;
    });
    map.v.reserve(corners + 1);
    map.v.push_back(UVVert(0.0f, 0.0f, 0.0f));
    ResizeFresh(map.f, f.size());
    OnThreads(f.size(), kCopyPerThread, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            map.f[i].deg = f[i].deg;
            map.f[i].tv.assign(f[i].deg, 0);
        }
    });
    return true;
}

void MNMesh::MapFace(const UVWMapper& mapper, MNMap& map, int face) {
    const MNFace& fc = f[face];
    MNMapFace& mf = map.f[face];
    mf.deg = fc.deg;
    mf.tv.resize(fc.deg);
    for (int c = 0; c < fc.deg; ++c) mf.tv[c] = map.NewVert(mapper.MapPoint(v[fc.vtx[c]].p));
}

void MNMesh::ApplyMapper(const UVWMapper& mapper, int channel, BOOL useSel) {
    if (!PrepareMapChannel(channel)) return;
    for (int i = 0; i < FNum(); ++i) {
        if (f[i].GetFlag(MN_DEAD) || (useSel && !f[i].GetFlag(MN_SEL))) continue;
        MapFace(mapper, m[channel], i);
    }
}

void MNMesh::ApplyMapper(const UVWMapper& mapper, int channel, const std::vector<int>& faces) {
    if (!PrepareMapChannel(channel)) return;
    for (int i : faces)
        if (i >= 0 && i < FNum() && !f[i].GetFlag(MN_DEAD)) MapFace(mapper, m[channel], i);
}
