// Golden outputs: a table of small meshes x settings whose whole result (coordinates, map faces,
// frames in pass order, map centres, selections, chains, values written back) must stay
// bit-identical when the evaluation is rewritten for speed. Each case evaluates twice (the second
// time reusing what the first left) and is compared by a 64-bit hash of its full dump with
// tests/engine/golden_outputs.txt. KELVANE_GOLDEN_WRITE=1 rewrites that file;
// KELVANE_GOLDEN_DUMP=DIR writes each case's full dump there, for diffing two builds.
#include "engine/Kelvane.h"
#include "shell/FrameParams.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"
#include "support/ResultDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvtest::Bits;
using kvtest::Dump;
using kvtest::Rng;
using kvtest::RandomMixedMesh;

// The golden file lives in the source tree under KELVANE_SOURCE_DIR, so reading it and rewriting
// it with KELVANE_GOLDEN_WRITE touch the same file whatever the build directory.
const std::string kGoldenPath = std::string(KELVANE_SOURCE_DIR) + "/tests/engine/golden_outputs.txt";

// 64-bit FNV-1a over the bytes as unsigned char, so bytes above 127 hash the same whether char is
// signed or not; every byte and its position change the result.
std::uint64_t Fnv1a(const std::string& s) {
    // The standard 64-bit FNV offset basis; the prime below is the matching 64-bit FNV prime.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        // Unsigned multiplication wraps modulo 2^64, which the hash relies on.
        h *= 1099511628211ull;
    }
    return h;
}

// Every mesh in the table gets two map channels before evaluation. The mesh is taken and returned
// by value.
MNMesh WithChannels(MNMesh m) {
    m.SetMapNum(2);
    return m;
}

MNMesh Grid() {
    MNMesh m = testmesh::QuadGrid(5, 4);
    // The mask cycles through three single bits by blocks of five faces: faces 0 to 4 get 1, 5 to
    // 9 get 2, 10 to 14 get 4, and 15 starts again at 1, so neighbouring blocks share no smoothing
    // bit.
    for (int f = 0; f < m.FNum(); ++f) m.f[f].smGroup = 1u << ((f / 5) % 3);
    return WithChannels(m);
}

MNMesh Cylinder() {
    MNMesh m = testmesh::CylinderRing(8);
    for (MNFace& f : m.f) f.smGroup = 1;
    return WithChannels(m);
}

MNMesh Cube() {
    MNMesh m = testmesh::Cube(2.0f);
    // Faces 0 and 1 get group 1 and every later face gets group 2.
    for (int f = 0; f < m.FNum(); ++f) m.f[f].smGroup = f < 2 ? 1 : 2;
    return WithChannels(m);
}

// A small closed torus, slightly bumped so that no two normals are exactly equal.
MNMesh Torus() {
    const int n = 8, k = 5;
    // A fixed seed keeps the bumps, and so the hash, the same on every run.
    Rng rng(11);
    std::vector<Point3> pts;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / k;
            // The radius from the axis is 3 + cos(b), giving a tube of radius 1 around a ring of
            // radius 3; the 0.05 jitter breaks the symmetry.
            const double r = 3 + std::cos(b) + 0.05 * rng.Unit();
            pts.emplace_back(r * std::cos(a), r * std::sin(a), std::sin(b));
        }
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i) {
            // The modulo wraps the last column and row back to the first, which closes the torus:
            // with n = 8, i = 7 joins to i1 = 0.
            const int i1 = (i + 1) % n, j1 = (j + 1) % k;
            faces.push_back({j * n + i, j * n + i1, j1 * n + i1, j1 * n + i});
        }
    MNMesh m = testmesh::FromFaces(pts, faces);
    // Masks 1 and 3 share bit 0 (1 & 3 = 1), so every pair of faces overlaps in at least one
    // smoothing bit.
    for (int f = 0; f < m.FNum(); ++f) m.f[f].smGroup = (f % 3 == 0) ? 1 : 3;
    return WithChannels(m);
}

// The name joins the mesh name to form the case key. The apply function runs on a fresh scene
// before its first evaluation and gets the mesh for picking.
struct Setting {
    const char* name;
    std::function<void(kvtest::ModScene&, const MNMesh&)> apply;
};

// The two overloads let an integer literal set an int parameter and an f-suffixed literal set a
// float one, both at time 0.
void Set(kvtest::ModScene& s, ParamID id, int v) { s.Block().SetValue(id, 0, v); }
void Set(kvtest::ModScene& s, ParamID id, float v) { s.Block().SetValue(id, 0, v); }

// The first edge of face 0 and of the middle face, picked.
void PickTwoEdges(kvtest::ModScene& s, const MNMesh& m) {
    // On a mesh of 20 faces the second edge comes from face 10.
    s.mod->pickedEdges = {m.f[0].edg[0], m.f[m.FNum() / 2].edg[1]};
}

// One chain from face 0 into the neighbour across its second edge (or its first with a
// neighbour), made and extended as far as it goes by the chain operations.
void DrawAndExtend(kvtest::ModScene& s, const MNMesh& m) {
    // The scene is evaluated before the chain is drawn, so the drawing works on what that
    // evaluation leaves; the case's own two evaluations come later.
    s.Evaluate();
    // OtherFace answers negative when the edge has no face across it, so the loop below falls back
    // to face 0's edges in order from the first.
    int next = m.e[m.f[0].edg[1]].OtherFace(0);
    for (int k = 0; next < 0; ++k) next = m.e[m.f[0].edg[k]].OtherFace(0);
    std::string why;
    // In this void helper ASSERT_TRUE returns early on failure and reports the reason DrawChain
    // wrote.
    ASSERT_TRUE(s.mod->DrawChain({0, next}, &why)) << why;
    s.mod->ChainOperation(KELVANE_CHAIN_EXTEND, -1, 0);
}

const std::vector<Setting>& Settings() {
    // The table is built once, on the first call. Its order, inside the mesh order, fixes the
    // order of lines in the golden file.
    static const std::vector<Setting> settings = {
        {"defaults", [](auto&, auto&) {}},
        {"longest", [](auto& s, auto&) { Set(s, PARAM_TYPE, 1); }},
        {"compl_faces", [](auto& s, auto&) { Set(s, PARAM_PARALLEL_FACE, 1); }},
        {"compl_faces_wide", [](auto& s, auto&) { Set(s, PARAM_PARALLEL_FACE, 1); Set(s, PARAM_TRSH_FACE, 20.0f); }},
        {"parall_edges", [](auto& s, auto&) { Set(s, PARAM_PARALLEL, 1); }},
        {"parall_edges_wide", [](auto& s, auto&) { Set(s, PARAM_PARALLEL, 1); Set(s, PARAM_TRSH, 40.0f); }},
        {"by_smooth", [](auto& s, auto&) { Set(s, PARAM_BY_SMOOTH, 1); }},
        {"by_smooth_apart", [](auto& s, auto&) { Set(s, PARAM_BY_SMOOTH, 1); Set(s, PARAM_SMOOTH_TYPE, 1); }},
        {"and_faces_edges",
         [](auto& s, auto&) {
             Set(s, PARAM_CONDITION, 0);
             Set(s, PARAM_PARALLEL_FACE, 1);
             Set(s, PARAM_PARALLEL, 1);
             Set(s, PARAM_TRSH, 5.0f);
         }},
        {"or_all_three",
         [](auto& s, auto&) {
             Set(s, PARAM_PARALLEL_FACE, 1);
             Set(s, PARAM_PARALLEL, 1);
             Set(s, PARAM_BY_SMOOTH, 1);
             Set(s, PARAM_TRSH_FACE, 2.0f);
         }},
        {"and_all_three_centre_fit",
         [](auto& s, auto&) {
             Set(s, PARAM_CONDITION, 0);
             Set(s, PARAM_PARALLEL_FACE, 1);
             Set(s, PARAM_PARALLEL, 1);
             Set(s, PARAM_BY_SMOOTH, 1);
             Set(s, PARAM_TRSH_FACE, 60.0f);
             Set(s, PARAM_TRSH, 60.0f);
             Set(s, PARAM_GROUP_CENTER, 1);
             Set(s, PARAM_FIT, 1);
         }},
        {"picked_edges_middle", [](auto& s, auto& m) { PickTwoEdges(s, m); Set(s, PARAM_EDGE_CENTER, 1); }},
        {"loop_second_end",
         [](auto& s, auto& m) {
             PickTwoEdges(s, m);
             Set(s, PARAM_LOOP, 1);
             Set(s, PARAM_LOOP_ANGLE, 30.0f);
             Set(s, PARAM_EDGE_CENTER, 2);
             Set(s, PARAM_PARALLEL, 1);
         }},
        {"global_auto_width",
         [](auto& s, auto& m) {
             PickTwoEdges(s, m);
             Set(s, PARAM_GLOBAL, 1);
             Set(s, PARAM_AUTO_WIDTH, 1);
             Set(s, PARAM_TRANSFORM_TYPE, 1);
         }},
        {"group_all", [](auto& s, auto&) { Set(s, PARAM_GROUP_ALL, 1); }},
        {"group_all_chain_on", [](auto& s, auto&) { Set(s, PARAM_GROUP_ALL, 1); Set(s, PARAM_CHAIN_ON, 1); }},
        {"continuity", [](auto& s, auto&) { Set(s, PARAM_CONTINUED, 1); }},
        {"continuity_all_levels",
         [](auto& s, auto& m) {
             PickTwoEdges(s, m);
             Set(s, PARAM_CONTINUED, 1);
             // The level is a string value, so it is set directly rather than through the int and
             // float helpers.
             s.Block().SetValue(PARAM_LEVEL, 0, "0123456");
             Set(s, PARAM_CONTINUITY_THRESHOLD, 30.0f);
         }},
        {"continuity_by_group_faces",
         [](auto& s, auto&) {
             Set(s, PARAM_CONTINUED, 1);
             Set(s, PARAM_CONTINUITY_BY_GROUP, 1);
             Set(s, PARAM_PARALLEL_FACE, 1);
             Set(s, PARAM_TRSH_FACE, 20.0f);
         }},
        {"continuity_by_group_progressive",
         [](auto& s, auto& m) {
             PickTwoEdges(s, m);
             Set(s, PARAM_CONTINUED, 1);
             Set(s, PARAM_CONTINUITY_BY_GROUP, 1);
             Set(s, PARAM_PROGRESSIVE_CONTINUITY, 1);
             Set(s, PARAM_PARALLEL, 1);
             Set(s, PARAM_BY_SMOOTH, 1);
             Set(s, PARAM_TRSH, 30.0f);
         }},
        {"continuity_by_group_and",
         [](auto& s, auto&) {
             Set(s, PARAM_CONTINUED, 1);
             Set(s, PARAM_CONTINUITY_BY_GROUP, 1);
             Set(s, PARAM_CONDITION, 0);
             Set(s, PARAM_PARALLEL_FACE, 1);
             Set(s, PARAM_BY_SMOOTH, 1);
             Set(s, PARAM_SMOOTH_TYPE, 1);
             Set(s, PARAM_TRSH_FACE, 90.0f);
         }},
        {"weld", [](auto& s, auto&) { Set(s, PARAM_WELD, 1); Set(s, PARAM_WELD_THRESHOLD, 0.3f); }},
        {"chain_extended",
         [](auto& s, auto& m) {
             Set(s, PARAM_CHAIN_ON, 1);
             DrawAndExtend(s, m);
         }},
        {"chain_grow_ring",
         [](auto& s, auto& m) {
             Set(s, PARAM_CHAIN_ON, 1);
             Set(s, PARAM_CHAIN_LEVEL, 3);
             DrawAndExtend(s, m);
             // Grow, activate and ring are applied to chain 0 in this order after the extension,
             // and the dump records the result of that sequence.
             s.mod->ChainOperation(KELVANE_CHAIN_GROW, 0, 0);
             s.mod->ChainOperation(KELVANE_CHAIN_ACTIVATE, 0, 0);
             s.mod->ChainOperation(KELVANE_CHAIN_RING, 0, 0);
         }},
    };
    return settings;
}

struct NamedMesh {
    const char* name;
    MNMesh mesh;
};

std::vector<NamedMesh> Meshes() {
    // Meshes are rebuilt on each call; the two mixed meshes come from seeds 3 and 8.
    return {{"grid", Grid()}, {"cylinder", Cylinder()}, {"cube", Cube()},
            {"torus", Torus()}, {"mixed_a", RandomMixedMesh(3)}, {"mixed_b", RandomMixedMesh(8)}};
}

// An unreadable or absent file gives an empty map, so every case then stops at the missing-entry
// assertion. A repeated name keeps its last hash.
std::map<std::string, std::string> ReadGolden() {
    std::map<std::string, std::string> golden;
    std::ifstream in(kGoldenPath);
    std::string name, hash;
    while (in >> name >> hash) golden[name] = hash;
    return golden;
}

TEST(GoldenOutputs, EveryMeshAndSettingMatchesTheRecordedResult) {
    // Only the presence of the variable is checked, so any value, even an empty one, turns writing
    // on.
    const bool write = std::getenv("KELVANE_GOLDEN_WRITE") != nullptr;
    const char* dumpDir = std::getenv("KELVANE_GOLDEN_DUMP");
    const auto golden = ReadGolden();
    std::ostringstream written;
    int compared = 0;
    // The temporary vector from Meshes() lives for the whole loop; each case then builds its own
    // scene from that mesh.
    for (NamedMesh& nm : Meshes())
        for (const Setting& setting : Settings()) {
            const std::string name = std::string(nm.name) + "/" + setting.name;
            SCOPED_TRACE(name);
            // A new scene per case keeps one case's state out of the next.
            kvtest::ModScene s(nm.mesh);
            setting.apply(s, nm.mesh);
            std::string dump = Dump(s, s.Evaluate());
            // A second evaluation of the same scene reuses whatever the first one left.
            s.Reevaluate();
            dump += "again\n" + Dump(s, s.Evaluate());
            // 16 hex digits plus the terminating NUL fit in 20 bytes; %016llx zero-pads, so 0x1f
            // is written as 000000000000001f and every hash has the same width.
            char hash[20];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(dump)));
            written << name << ' ' << hash << '\n';
            if (dumpDir) {
                std::string file = name;
                // A name such as grid/defaults becomes grid.defaults.txt, so all dumps land
                // directly in DIR without subdirectories.
                for (char& c : file)
                    if (c == '/') c = '.';
                // If DIR does not exist, the stream fails to open and nothing is written for that
                // case.
                std::ofstream(std::string(dumpDir) + "/" + file + ".txt") << dump;
            }
            // In write mode no comparison is made and compared stays 0.
            if (write) continue;
            const auto it = golden.find(name);
            // ASSERT ends the whole test at the first case with no recorded hash.
            ASSERT_NE(it, golden.end()) << "no golden output recorded";
            // EXPECT lets the loop go on, so every changed case is reported in one run.
            EXPECT_EQ(it->second, hash) << "the result changed";
            ++compared;
        }
    if (write) {
        // The whole file is replaced with this run's lines in table order, and the test is marked
        // skipped rather than passed.
        std::ofstream(kGoldenPath) << written.str();
        GTEST_SKIP() << "golden outputs written to " << kGoldenPath;
    }
    // Each compared case matched one file entry, so a file with more entries than the table
    // compares holds stale cases.
    EXPECT_EQ(compared, static_cast<int>(golden.size())) << "golden file holds cases the table no longer has";
}

}  // namespace
