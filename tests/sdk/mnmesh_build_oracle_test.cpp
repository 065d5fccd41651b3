// Building a mesh finds each face edge among the edges of its lower vertex; the same build with an
// ordered map of vertex pairs, as the edge rule is plainly stated, must give the same edges, faces
// and errors on random face lists, bad ones included.
#include "sdk/MNMesh.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The edges (v1, v2, f1, f2) and face edge lists of the map build, or the failing face.
struct Built {
    int failedFace = -1;
    std::vector<std::vector<int>> edges;
    std::vector<std::vector<int>> faceEdges;
};

Built BuildWithMap(int vertexCount, const std::vector<std::vector<int>>& faces) {
    Built out;
    std::map<std::pair<int, int>, int> edgeOf;
    for (size_t fi = 0; fi < faces.size(); ++fi) {
        const std::vector<int>& c = faces[fi];
        const int face = static_cast<int>(fi);
        auto fail = [&] {
            out = Built();
            out.failedFace = face;
            return out;
        };
        if (c.size() < 3) return fail();
        for (int vi : c)
            if (vi < 0 || vi >= vertexCount) return fail();
        std::vector<int> sorted(c);
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return fail();
        std::vector<int> fe;
        for (size_t i = 0; i < c.size(); ++i) {
            const int a = c[i], b = c[(i + 1) % c.size()];
            const auto key = std::minmax(a, b);
            auto it = edgeOf.find(key);
            if (it == edgeOf.end()) {
                out.edges.push_back({a, b, face, -1});
                it = edgeOf.emplace(key, static_cast<int>(out.edges.size()) - 1).first;
            } else {
                if (out.edges[it->second][3] >= 0) return fail();
                out.edges[it->second][3] = face;
            }
            fe.push_back(it->second);
        }
        out.faceEdges.push_back(fe);
    }
    return out;
}

TEST(SdkMNMeshBuildOracle, VertexBucketsMatchAnOrderedMapOnRandomFaceLists) {
    kvtest::Rng rng(17);
    int built = 0;
    for (int round = 0; round < 300; ++round) {
        // The faces of a random valid mesh, then now and then one fault: a short face, a repeated
        // or unknown vertex, or a face that reuses an edge a third time.
        const MNMesh source = kvtest::RandomMixedMesh(round, 2 + rng.Below(5), 2 + rng.Below(4));
        const int vertexCount = source.VNum();
        std::vector<std::vector<int>> faces;
        for (const MNFace& f : source.f) faces.emplace_back(f.vtx.begin(), f.vtx.end());
        std::reverse(faces.begin() + rng.Below(static_cast<int>(faces.size())), faces.end());
        const int at = rng.Below(static_cast<int>(faces.size()));
        switch (rng.Below(6)) {
        case 0: faces[at].resize(2); break;
        case 1: faces[at][2] = faces[at][0]; break;
        case 2: faces[at][1] = vertexCount + rng.Below(3); break;
        case 3: faces.insert(faces.begin() + at, faces[rng.Below(static_cast<int>(faces.size()))]); break;
        default: break;
        }
        const Built expected = BuildWithMap(vertexCount, faces);
        MNMesh m;
        MeshBuildError err;
        const bool ok = m.Build(std::vector<Point3>(static_cast<size_t>(vertexCount)), faces, &err);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ASSERT_EQ(ok, expected.failedFace < 0);
        if (!ok) {
            EXPECT_EQ(err.face, expected.failedFace);
            EXPECT_EQ(m.FNum(), 0);
            continue;
        }
        ++built;
        ASSERT_EQ(m.ENum(), static_cast<int>(expected.edges.size()));
        for (int k = 0; k < m.ENum(); ++k)
            EXPECT_EQ((std::vector<int>{m.e[k].v1, m.e[k].v2, m.e[k].f1, m.e[k].f2}), expected.edges[k]) << k;
        for (int fi = 0; fi < m.FNum(); ++fi) EXPECT_EQ(m.f[fi].edg, expected.faceEdges[fi]) << fi;
    }
    EXPECT_GT(built, 50);
}

}  // namespace
