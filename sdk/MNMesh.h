// The host's polygon mesh: vertices, edges and faces with flag words, and map channels holding
// per-corner texture coordinates. Dead components stay in the arrays (flagged MN_DEAD).
#pragma once
#include "CornerList.h"
#include "Point3.h"
#include "UVWMapper.h"
#include "WinTypes.h"

#include <string>
#include <vector>

// Component flags of the host, and the first bit left to plug-ins.
constexpr DWORD MN_SEL = 0x1;
constexpr DWORD MN_DEAD = 0x2;
constexpr DWORD MN_HIDDEN = 0x10;
constexpr DWORD MN_EDGE_INVIS = 0x100;
constexpr DWORD MN_USER = 0x1000000;

// Selection levels, also the component levels of PropegateComponentFlags.
enum { MNM_SL_OBJECT = 0, MNM_SL_VERTEX = 1, MNM_SL_EDGE = 2, MNM_SL_FACE = 3 };

constexpr int MAX_MESHMAPS = 100;
using MtlID = WORD;

class MNFlags {
public:
    DWORD flags = 0;
    bool GetFlag(DWORD f) const { return (flags & f) != 0; }
    void SetFlag(DWORD f, bool on = true) { flags = on ? (flags | f) : (flags & ~f); }
    void ClearFlag(DWORD f) { flags &= ~f; }
};

class MNVert : public MNFlags {
public:
    Point3 p;
};

class MNEdge : public MNFlags {
public:
    int v1 = -1, v2 = -1;  // end vertices in stored order
    int f1 = -1, f2 = -1;  // first and second face; f2 is -1 on a border
    int OtherVert(int vv) const { return vv == v1 ? v2 : v1; }
    int OtherFace(int ff) const { return ff == f1 ? f2 : f1; }
};

class MNFace : public MNFlags {
public:
    int deg = 0;
    CornerList vtx;  // corners in face order
    CornerList edg;  // edg[i] joins corner i and corner i + 1
    DWORD smGroup = 0;
    MtlID material = 0;
    MtlID GetMatID() const { return material; }
};

class MNMapFace {
public:
    int deg = 0;
    CornerList tv;  // one map vertex per corner, in the mesh face's corner order
};

class MNMap {
public:
    std::vector<MNMapFace> f;
    std::vector<UVVert> v;

    int FNum() const { return static_cast<int>(f.size()); }
    int VNum() const { return static_cast<int>(v.size()); }
    MNMapFace* F(int i) { return &f[i]; }
    const MNMapFace* F(int i) const { return &f[i]; }
    UVVert& V(int i) { return v[i]; }
    const UVVert& V(int i) const { return v[i]; }
    int NewVert(const UVVert& p) { v.push_back(p); return VNum() - 1; }
    void ClearAndFree() { f.clear(); v.clear(); }
    // Empties the map face of every dead mesh face. Map faces are not removed, so map face k stays
    // the map face of mesh face k in a mesh that keeps its dead faces.
    void CollapseDeadFaces(const MNFace* faces, int numFaces);
    // Removes the map vertices that no map face uses and renumbers the rest in order.
    void CollapseDeadVerts(const MNFace* faces, int numFaces);
};

// Why a face list could not become a mesh: which face, and what is wrong with it.
struct MeshBuildError {
    int face = -1;
    std::string message;
};

class MNMesh {
public:
    std::vector<MNVert> v;
    std::vector<MNEdge> e;
    std::vector<MNFace> f;
    std::vector<MNMap> m;  // map channels, indexed by channel number
    int selLevel = MNM_SL_OBJECT;

    MNMesh() = default;
    // A copy holds the same arrays; large arrays are copied on a few threads, and a mesh copied
    // into keeps its storage where it is large enough.
    MNMesh(const MNMesh& o) { *this = o; }
    MNMesh& operator=(const MNMesh& o);
    MNMesh(MNMesh&&) noexcept = default;
    MNMesh& operator=(MNMesh&&) noexcept = default;

    int VNum() const { return static_cast<int>(v.size()); }
    int ENum() const { return static_cast<int>(e.size()); }
    int FNum() const { return static_cast<int>(f.size()); }
    int MNum() const { return static_cast<int>(m.size()); }
    MNVert* V(int i) { return &v[i]; }
    const MNVert* V(int i) const { return &v[i]; }
    MNEdge* E(int i) { return &e[i]; }
    const MNEdge* E(int i) const { return &e[i]; }
    MNFace* F(int i) { return &f[i]; }
    const MNFace* F(int i) const { return &f[i]; }
    Point3& P(int i) { return v[i].p; }
    const Point3& P(int i) const { return v[i].p; }
    // The map of a channel; null for a channel number outside 0 .. MNum() - 1.
    MNMap* M(int ch) { return ch >= 0 && ch < MNum() ? &m[ch] : nullptr; }
    const MNMap* M(int ch) const { return ch >= 0 && ch < MNum() ? &m[ch] : nullptr; }
    // Grows or shrinks the channel array; new channels are empty.
    void SetMapNum(int n);
    // True when the channel exists and gives every face a map face.
    bool MapHasData(int ch) const;

    // Back to an empty mesh.
    void Init();
    // Derived data is computed on demand here, so there is nothing to drop.
    void InvalidateGeomCache() {}

    // Builds vertices, faces and edges. Edges are numbered in order of first appearance (faces in
    // order, corners in order); an edge's stored ends and first face come from the first face that
    // uses it. Fails on a face with fewer than 3 corners, a repeated vertex, a vertex index out of
    // range, or an edge shared by more than two faces; the mesh is then left empty.
    bool Build(const std::vector<Point3>& points, const std::vector<std::vector<int>>& faces, MeshBuildError* err);

    // Normal of a face by Newell's method (finite for degenerate faces): a unit vector when normalize
    // is set, else the raw sum, whose length is twice the face's area.
    Point3 GetFaceNormal(int face, bool normalize = false) const {
        const MNFace& fc = f[face];
        Point3 n(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < fc.deg; ++i) {
            const Point3& a = v[fc.vtx[i]].p;
            const Point3& b = v[fc.vtx[(i + 1) % fc.deg]].p;
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        return normalize ? Normalize(n) : n;
    }

    // Sets (or clears) toFlag on every component of toLevel that is, or touches, a component of
    // fromLevel carrying fromFlag; with ampersand only where every touching component carries it.
    // Returns the number of components changed.
    int PropegateComponentFlags(int toLevel, DWORD toFlag, int fromLevel, DWORD fromFlag, BOOL ampersand = FALSE,
                                BOOL set = TRUE);
    // Clear the given bits on every vertex, edge or face (large arrays on a few threads).
    void ClearVFlags(DWORD fl);
    void ClearEFlags(DWORD fl);
    void ClearFFlags(DWORD fl);

    // Writes planar coordinates on a channel for every live face (only the MN_SEL ones with
    // useSel). Each mapped corner gets a new map vertex of its own; other faces keep theirs. A
    // channel without data is created first: one (0, 0, 0) vertex that every corner points at.
    void ApplyMapper(const UVWMapper& mapper, int channel, BOOL useSel = FALSE);
    // The same for the listed faces (live ones, indices in range) instead of the selected ones.
    void ApplyMapper(const UVWMapper& mapper, int channel, const std::vector<int>& faces);

private:
    // Makes the channel ready for mapping; false for a channel number outside 0 .. 99.
    bool PrepareMapChannel(int ch);
    void MapFace(const UVWMapper& mapper, MNMap& map, int face);
};
