// Test helpers for comparing whole results bit for bit: a text dump of what an evaluation left
// (frames, map centres, every channel, component flags, chains, sizes written back) with floats
// as their bits, and a random mesh of quads and triangles with smoothing groups and coordinates.
#pragma once
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

// Uniform numbers from the raw engine, the same on every standard library.
struct Rng {
    std::mt19937 g;
    explicit Rng(unsigned seed) : g(seed) {}
    float Unit() { return static_cast<float>(g() % 10000) / 10000.0f; }
    int Below(int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }
};

// Bits of a float as hex, so that the dump is exact.
inline std::string Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    char text[12];
    std::snprintf(text, sizeof text, "%08x", u);
    return text;
}
inline std::string Bits(const Point3& p) { return Bits(p.x) + "," + Bits(p.y) + "," + Bits(p.z); }

// A bumped grid whose cells are quads or two triangles, with smoothing groups and coordinates
// on channel 1 drawn at random.
inline MNMesh RandomMixedMesh(unsigned seed, int nx = 6, int ny = 5) {
    Rng rng(seed);
    std::vector<Point3> pts;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            // Drawn one by one, last coordinate first, so that every compiler builds the same mesh
            // (the order in which arguments are evaluated is the compiler's choice).
            const float z = 0.6f * rng.Unit();
            const float y = j + 0.3f * rng.Unit();
            const float x = i + 0.3f * rng.Unit();
            pts.emplace_back(x, y, z);
        }
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            switch (rng.Below(3)) {
            case 0: faces.push_back({a, b, c, d}); break;
            case 1: faces.push_back({a, b, c}); faces.push_back({a, c, d}); break;
            default: faces.push_back({a, b, d}); faces.push_back({b, c, d}); break;
            }
        }
    MNMesh m = testmesh::FromFaces(pts, faces);
    m.SetMapNum(2);
    const DWORD groups[] = {1, 2, 4, 3, 0};
    for (MNFace& f : m.f) f.smGroup = groups[rng.Below(5)];
    MNMap& map = m.m[1];
    map.f.resize(m.f.size());
    for (size_t f = 0; f < m.f.size(); ++f) {
        map.f[f].deg = m.f[f].deg;
        for (int c = 0; c < m.f[f].deg; ++c) {
            const float v = rng.Unit();
            const float u = rng.Unit();
            map.f[f].tv.push_back(map.NewVert(UVVert(u, v, 0.0f)));
        }
    }
    return m;
}

inline void DumpFlags(std::ostringstream& out, const char* what, const std::vector<DWORD>& flags) {
    out << what;
    for (DWORD f : flags) out << ' ' << std::hex << f << std::dec;
    out << '\n';
}

inline std::string Dump(kvtest::ModScene& s, const MNMesh& m) {
    std::ostringstream out;
    const Kelvane& k = *s.mod;
    for (const FaceFrame& f : k.frames)
        out << "frame " << f.face << ' ' << f.edge << ' ' << f.orderKey << ' ' << f.originVert << ' ' << f.otherVert
            << ' ' << f.thirdVert << ' ' << f.uvValid << ' ' << Bits(f.edgeLength) << ' ' << Bits(f.axisX) << ' '
            << Bits(f.axisY) << ' ' << Bits(f.normal) << ' ' << Bits(f.origin) << ' ' << Bits(f.centroid) << '\n';
    for (const Point3& c : k.mapCenters) out << "centre " << Bits(c) << '\n';
    for (int ch = 0; ch < m.MNum(); ++ch) {
        const MNMap& map = m.m[ch];
        out << "channel " << ch << ' ' << map.FNum() << ' ' << map.VNum() << '\n';
        for (const MNMapFace& mf : map.f) {
            out << "mf " << mf.deg;
            for (int t : mf.tv) out << ' ' << t;
            out << '\n';
        }
        for (const UVVert& v : map.v) out << "mv " << Bits(v) << '\n';
    }
    std::vector<DWORD> flags;
    for (const MNVert& v : m.v) flags.push_back(v.flags);
    DumpFlags(out, "vflags", flags);
    flags.clear();
    for (const MNEdge& e : m.e) flags.push_back(e.flags);
    DumpFlags(out, "eflags", flags);
    flags.clear();
    for (const MNFace& f : m.f) flags.push_back(f.flags);
    DumpFlags(out, "fflags", flags);
    for (const Chain* c : k.chains.chains) {
        out << "chain " << c->flags << '\n';
        for (const ChainElement* e : c->elements)
            out << "elem " << e->face << ' ' << e->edge << ' ' << e->vertex << ' ' << e->flags << ' ' << Bits(e->angle)
                << ' ' << Bits(e->offset) << ' ' << Bits(e->scale) << '\n';
    }
    for (ParamID id : {PARAM_WIDTH, PARAM_HEIGHT, PARAM_LENGTH, PARAM_K_PROP}) {
        float v = 0.0f;
        Interval valid = FOREVER;
        s.mod->pblock->GetValue(id, 0, v, valid);
        out << "param " << id << ' ' << Bits(v) << '\n';
    }
    return out.str();
}

}  // namespace kvtest
