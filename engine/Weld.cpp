// The map-vertex weld: around each vertex of the working faces, corners whose coordinates lie
// within the weld distance of the group's running mean share one map vertex at that mean.
#include "engine/EvalScratch.h"
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The weld with the corners around each vertex listed once, by vertex, ahead of the groups.
void WeldIndexed(MNMesh& mesh, MNMap& map, EvalScratch& sc, float weldThreshold, float length, int block) {
    const int vn = mesh.VNum();
    const int fn = mesh.FNum();
    // The scratch mark ends on the last candidate vertex and the faces around it.
    int last = vn - 1;
    while (last >= 0 && !mesh.v[last].GetFlag(MESH_WORK)) --last;
    for (MNVert& v : mesh.v) v.ClearFlag(MESH_TEMP);
    if (last >= 0) mesh.v[last].SetFlag(MESH_TEMP);
    // The corners a vertex's group is built from, by vertex in ascending face order: its first
    // corner in each working, live face whose map corner exists, with that corner's map vertex.
    // Only a vertex's own group rewrites these corners, so they can be read before any group.
    auto firstInFace = [](const MNFace& face, int c) {
        for (int k = 0; k < c; ++k)
            if (face.vtx[k] == face.vtx[c]) return false;
        return true;
    };
    auto usable = [&](const MNFace& face, int f, int c) {
        if (!face.GetFlag(MESH_WORK) || face.GetFlag(MN_DEAD) || f >= map.FNum()) return -1;
        const MNMapFace& mf = map.f[f];
        if (c >= mf.deg || c >= static_cast<int>(mf.tv.size())) return -1;
        const int m = mf.tv[c];
        return m >= 0 && m < map.VNum() ? m : -1;
    };
    // Counted and filled on threads on large meshes (atomic counts), each vertex's corners then
    // put back in face order; on one thread the fill is in face order already. block: faces per
    // thread (65536, or a test's smaller size).
    const bool threaded = fn / block >= 2;  // else ParallelFor runs a single block
    auto bump = [threaded](int& x) {
        return threaded ? std::atomic_ref<int>(x).fetch_add(1, std::memory_order_relaxed) : x++;
    };
    std::vector<int>& start = sc.weldStart;
    start.assign(static_cast<size_t>(vn) + 1, 0);
    ParallelFor(fn, [&](int f0, int f1) {
        for (int f = f0; f < f1; ++f) {
            MNFace& face = mesh.f[f];
            face.ClearFlag(MESH_TEMP);
            const int deg = static_cast<int>(face.vtx.size());
            for (int c = 0; c < deg; ++c) {
                const int v = face.vtx[c];
                if (v == last && last >= 0) face.SetFlag(MESH_TEMP);
                if (v >= 0 && v < vn && firstInFace(face, c) && usable(face, f, c) >= 0)
                    bump(start[v + 1]);
            }
        }
    }, block);
    for (int v = 0; v < vn; ++v) start[v + 1] += start[v];
    std::vector<EvalScratch::WeldCorner>& corners = sc.weldCorners;
    corners.resize(static_cast<size_t>(start[vn]));
    std::vector<int>& next = sc.weldFill;
    next.assign(start.begin(), start.end() - 1);
    ParallelFor(fn, [&](int f0, int f1) {
        for (int f = f0; f < f1; ++f) {
            const MNFace& face = mesh.f[f];
            const int deg = static_cast<int>(face.vtx.size());
            for (int c = 0; c < deg; ++c) {
                const int v = face.vtx[c];
                if (v < 0 || v >= vn || !firstInFace(face, c)) continue;
                const int m = usable(face, f, c);
                if (m >= 0) corners[bump(next[v])] = {f, c, m};
            }
        }
    }, block);
    if (threaded)
        ParallelFor(vn, [&](int v0, int v1) {
            for (int v = v0; v < v1; ++v)
                std::sort(corners.data() + start[v], corners.data() + start[v + 1],
                          [](const EvalScratch::WeldCorner& x, const EvalScratch::WeldCorner& y) {
                              return x.face < y.face;
                          });
        }, block);
    std::vector<int>& group = sc.weldGroup;  // positions in corners
    for (int i = 0; i < vn; ++i) {
        if (!mesh.v[i].GetFlag(MESH_WORK)) continue;
        mesh.v[i].SetFlag(MESH_DONE);
        group.clear();
        double sumU = 0.0, sumV = 0.0;
        int lowest = 1410065407;
        for (int k = start[i]; k < start[i + 1]; ++k) {
            // The map vertex of the corner a few vertices on is asked for now.
            if (k + 24 < start[vn]) __builtin_prefetch(&map.v[corners[k + 24].mapVert]);
            const int m = corners[k].mapVert;
            const float u = map.v[m].x, v = map.v[m].y;
            if (!group.empty()) {
                const double n = static_cast<double>(group.size());
                const double du = u - sumU / n, dv = v - sumV / n;
                if (std::sqrt(du * du + dv * dv) > weldThreshold) continue;
            }
            if (m < lowest) lowest = m;
            sumU += u;
            sumV += v;
            group.push_back(k);
        }
        if (group.empty()) continue;
        const double n = static_cast<double>(group.size());
        map.v[lowest] = UVVert(static_cast<float>(sumU / n), static_cast<float>(sumV / n), length);
        for (int k : group) map.f[corners[k].face].tv[corners[k].corner] = lowest;
    }
}

}  // namespace

void Kelvane::WeldUVVerts(MNMesh& mesh) {
    if (mesh.VNum() == 0) return;
    // Without the channel there is nothing to weld, but the candidates still count as processed.
    MNMap* map = mesh.M(mapCh);
    if (!map) {
        for (MNVert& v : mesh.v)
            if (v.GetFlag(MESH_WORK)) v.SetFlag(MESH_DONE);
        return;
    }
    if (!literalScans) {
        WeldIndexed(mesh, *map, Scratch(), weldThreshold, length, listBlock > 0 ? listBlock : 65536);
        return;
    }
    // The faces around each vertex in ascending face order (the order the groups are built in),
    // each face once: faces of vertex v are faceList[faceStart[v] .. faceStart[v + 1]).
    const int vn = mesh.VNum();
    auto firstInFace = [&](const MNFace& face, int c) {
        for (int k = 0; k < c; ++k)
            if (face.vtx[k] == face.vtx[c]) return false;
        return true;
    };
    std::vector<int> faceStart(static_cast<size_t>(vn) + 1, 0);
    for (const MNFace& face : mesh.f)
        for (int c = 0; c < static_cast<int>(face.vtx.size()); ++c) {
            const int v = face.vtx[c];
            if (v >= 0 && v < vn && firstInFace(face, c)) ++faceStart[v + 1];
        }
    for (int v = 0; v < vn; ++v) faceStart[v + 1] += faceStart[v];
    std::vector<int> faceList(static_cast<size_t>(faceStart[vn]));
    {
        std::vector<int> next(faceStart.begin(), faceStart.end() - 1);
        for (int f = 0; f < mesh.FNum(); ++f) {
            const MNFace& face = mesh.f[f];
            for (int c = 0; c < static_cast<int>(face.vtx.size()); ++c) {
                const int v = face.vtx[c];
                if (v >= 0 && v < vn && firstInFace(face, c)) faceList[next[v]++] = f;
            }
        }
    }
    struct FaceRange {
        const int* b;
        const int* e;
        const int* begin() const { return b; }
        const int* end() const { return e; }
    };
    auto facesOf = [&](int v) { return FaceRange{faceList.data() + faceStart[v], faceList.data() + faceStart[v + 1]}; };

    mesh.ClearVFlags(MESH_TEMP);
    mesh.ClearFFlags(MESH_TEMP);
    int previous = -1;
    std::vector<std::pair<int, int>> group;  // (face, corner)
    for (int i = 0; i < mesh.VNum(); ++i) {
        if (!mesh.v[i].GetFlag(MESH_WORK)) continue;
        // Only the previous vertex and its faces carry the scratch mark.
        if (previous >= 0) {
            mesh.v[previous].ClearFlag(MESH_TEMP);
            for (int f : facesOf(previous)) mesh.f[f].ClearFlag(MESH_TEMP);
        }
        previous = i;
        mesh.v[i].SetFlag(MESH_TEMP | MESH_DONE);
        for (int f : facesOf(i)) mesh.f[f].SetFlag(MESH_TEMP);

        group.clear();
        double sumU = 0.0, sumV = 0.0;
        int lowest = 1410065407;
        for (int k : facesOf(i)) {
            const MNFace& face = mesh.f[k];
            if (!face.GetFlag(MESH_WORK) || face.GetFlag(MN_DEAD) || k >= map->FNum()) continue;
            const MNMapFace& mf = map->f[k];
            const int corner = FaceVertexIndex(mesh, k, i);
            if (corner < 0 || corner >= mf.deg || corner >= static_cast<int>(mf.tv.size())) continue;
            const int m = mf.tv[corner];
            if (m < 0 || m >= map->VNum()) continue;
            const float u = map->v[m].x, v = map->v[m].y;
            if (!group.empty()) {
                const double n = static_cast<double>(group.size());
                const double du = u - sumU / n, dv = v - sumV / n;
                if (std::sqrt(du * du + dv * dv) > weldThreshold) continue;
            }
            if (m < lowest) lowest = m;
            sumU += u;
            sumV += v;
            group.emplace_back(k, corner);
        }
        if (group.empty()) continue;
        const double n = static_cast<double>(group.size());
        map->v[lowest] = UVVert(static_cast<float>(sumU / n), static_cast<float>(sumV / n), length);
        for (const auto& [k, corner] : group) map->f[k].tv[corner] = lowest;
    }
}

