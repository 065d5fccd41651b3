// Time of one evaluation of the modifier (Kelvane::ModifyObject run by the node's pipeline) on
// generated grids and tori of about 10 thousand, 100 thousand and 1 million quads, under the
// defaults and under each grouping rule. Every timed iteration sends the node a change message
// and evaluates it again: the host's copy of the base object, the modifier and the release of
// the previous result are all in the figure; building the mesh and the scene are not. The case
// "host_copy" evaluates the same node without the modifier, which is the host's share alone.
//
// Cases that take more than a minute per evaluation (see kSlowCases) are registered only when
// KELVANE_BENCH_LARGE=1 is set; the program says at start which ones it left out.
#include "bench/BenchMeshes.h"
#include "support/PluginSupport.h"
#include "shell/FrameParams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvbench {
namespace {

enum class Config { HostCopy, Defaults, ComplFaces, ParallEdges, GroupAll, BySmooth, Loop, Continuity, Weld, Chain };

const char* ConfigName(Config c) {
    switch (c) {
    case Config::HostCopy: return "host_copy";
    case Config::Defaults: return "defaults";
    case Config::ComplFaces: return "compl_faces";
    case Config::ParallEdges: return "parall_edges";
    case Config::GroupAll: return "group_all";
    case Config::BySmooth: return "by_smooth";
    case Config::Loop: return "loop";
    case Config::Continuity: return "continuity";
    case Config::Weld: return "weld";
    case Config::Chain: return "chain";
    }
    return "?";
}

// Sets the block (and the picks) of a scene's modifier for a configuration.
void Configure(kvtest::ModScene& scene, const BenchMesh& mesh, Config c) {
    if (!scene.mod) return;
    IParamBlock2* pb = scene.mod->pblock;
    switch (c) {
    case Config::HostCopy:
    case Config::Defaults: break;
    case Config::ComplFaces: pb->SetValue(PARAM_PARALLEL_FACE, 0, 1); break;
    case Config::ParallEdges: pb->SetValue(PARAM_PARALLEL, 0, 1); break;
    case Config::GroupAll: pb->SetValue(PARAM_GROUP_ALL, 0, 1); break;
    case Config::BySmooth: pb->SetValue(PARAM_BY_SMOOTH, 0, 1); break;
    case Config::Loop:
        pb->SetValue(PARAM_LOOP, 0, 1);
        scene.mod->pickedEdges = {mesh.middleRowEdge};
        break;
    case Config::Continuity: pb->SetValue(PARAM_CONTINUED, 0, 1); break;
    case Config::Weld: pb->SetValue(PARAM_WELD, 0, 1); break;
    case Config::Chain: {
        // One chain along the whole row: element k on face k, entering across the edge it
        // shares with face k - 1, starting at that edge's first end.
        pb->SetValue(PARAM_CHAIN_ON, 0, 1);
        const MNMesh& m = mesh.mesh;
        std::vector<ChainElement*> elems;
        for (int k = 0; k < m.FNum(); ++k) {
            auto* e = new ChainElement(k);
            e->edge = m.f[k].edg[0];
            if (k > 0)
                for (int ed : m.f[k].edg)
                    if (m.e[ed].f1 == k - 1 || m.e[ed].f2 == k - 1) e->edge = ed;
            e->vertex = m.e[e->edge].v1;
            elems.push_back(e);
        }
        scene.mod->chains.Append(new Chain(std::move(elems)));
        break;
    }
    }
}

void EvaluateCase(benchmark::State& state, Shape shape, int faces, Config config, bool warmUp) {
    const BenchMesh& mesh = CachedMesh(shape, faces);
    kvtest::ModScene scene(mesh.mesh, config != Config::HostCopy);
    Configure(scene, mesh, config);
    // One evaluation first, so that every timed one also releases a previous result (left out
    // for the cases of minutes, whose one timed evaluation then releases none).
    if (warmUp) scene.Reevaluate();
    const int before = scene.node->EvaluationCount();
    Object* out = nullptr;
    for (auto _ : state) {
        out = scene.Reevaluate();
        benchmark::DoNotOptimize(out);
    }
    if (scene.node->EvaluationCount() - before != static_cast<int>(state.iterations())) {
        state.SkipWithError("the node did not evaluate on every iteration");
        return;
    }
    auto* poly = dynamic_cast<PolyObject*>(out);
    if (!poly || poly->GetMesh().FNum() != mesh.mesh.FNum()) {
        state.SkipWithError("the evaluation gave no poly object of the input's size");
        return;
    }
    if (scene.mod && !poly->GetMesh().MapHasData(1)) {
        state.SkipWithError("the evaluation wrote no coordinates on channel 1");
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.mesh.FNum()));
    state.counters["faces"] = mesh.mesh.FNum();
    if (config == Config::Loop) state.counters["loop_edges"] = static_cast<double>(scene.mod->loopEdges.size());
}

struct Case {
    Shape shape;
    int faces;
    Config config;
    int iterations;          // 0: let the library choose
    double estimateSeconds;  // one evaluation, for the cases in kSlowCases; 0 for the others
};

std::string SizeName(int faces) {
    if (faces >= 1'000'000) return std::to_string(faces / 1'000'000) + "M";
    return std::to_string(faces / 1000) + "k";
}

std::string CaseName(const Case& c) {
    return std::string("evaluate/") + ShapeName(c.shape) + "/" + SizeName(c.faces) + "/" + ConfigName(c.config);
}

// Above this time for one evaluation a case is left out of the default run.
constexpr double kLargeSeconds = 60.0;

// The cases slower than the rest, with the time of one evaluation (Release build, 8 cores, one
// benchmark at a time). The grouping pass scans every frame for each group it starts, so it costs
// groups x faces: on the torus, whose normals all differ, "By compl faces" starts a group for each
// patch of nearly parallel normals. The grid has one normal, one edge direction pair and four
// smoothing bands, and the other groupings measure near linear on the torus too. Every other case
// takes under 8 s per evaluation.
struct SlowCase {
    Shape shape;
    int faces;
    Config config;
    double seconds;
};
constexpr SlowCase kSlowCases[] = {
    {Shape::Torus, 100'000, Config::ComplFaces, 9.0},
    {Shape::Torus, 1'000'000, Config::ComplFaces, 131.0},
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    const Config configs[] = {Config::HostCopy, Config::Defaults, Config::ComplFaces, Config::ParallEdges,
                              Config::GroupAll, Config::BySmooth, Config::Loop};
    auto add = [&](Shape shape, int faces, Config config) {
        Case c{shape, faces, config, 0, 0.0};
        for (const SlowCase& s : kSlowCases)
            if (s.shape == shape && s.faces == faces && s.config == config) c.estimateSeconds = s.seconds;
        // A few seconds per evaluation at 1M: two timed evaluations (and the untimed first one)
        // keep a case under half a minute.
        if (c.estimateSeconds > kLargeSeconds) c.iterations = 1;
        else if (faces >= 1'000'000) c.iterations = 2;
        else if (faces >= 100'000) c.iterations = c.estimateSeconds > 2.0 ? 2 : 5;
        else if (c.estimateSeconds > 2.0) c.iterations = 2;
        cases.push_back(c);
    };
    for (Shape shape : {Shape::Grid, Shape::Torus})
        for (int faces : {10'000, 100'000, 1'000'000}) {
            for (Config config : configs) add(shape, faces, config);
            add(shape, faces, Config::Continuity);
            add(shape, faces, Config::Weld);
        }
    for (int faces : {10'000, 100'000, 1'000'000}) add(Shape::Strip, faces, Config::Chain);
    return cases;
}

std::string FormatSeconds(double s) {
    char text[64];
    if (s < 120) std::snprintf(text, sizeof text, "~%.0f s", s);
    else if (s < 2 * 3600) std::snprintf(text, sizeof text, "~%.0f min", s / 60);
    else if (s < 2 * 86400) std::snprintf(text, sizeof text, "~%.0f h", s / 3600);
    else std::snprintf(text, sizeof text, "~%.0f days", s / 86400);
    return text;
}

}  // namespace
}  // namespace kvbench

int main(int argc, char** argv) {
    using namespace kvbench;
    const char* env = std::getenv("KELVANE_BENCH_LARGE");
    const bool large = env && std::string(env) == "1";

    std::vector<std::string> leftOut;
    for (const Case& c : AllCases()) {
        const std::string name = CaseName(c);
        if (c.estimateSeconds > kLargeSeconds && !large) {
            leftOut.push_back(name + " (" + FormatSeconds(c.estimateSeconds) + " per evaluation)");
            continue;
        }
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            name.c_str(), [c](benchmark::State& st) {
                EvaluateCase(st, c.shape, c.faces, c.config, c.estimateSeconds <= kLargeSeconds);
            });
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (c.iterations > 0) b->Iterations(c.iterations);
    }
    if (leftOut.empty()) {
        std::fprintf(stderr, "kelvane_bench: every case registered%s.\n", large ? " (KELVANE_BENCH_LARGE=1)" : "");
    } else {
        std::fprintf(stderr,
                     "kelvane_bench: %zu slow case(s) left out (set KELVANE_BENCH_LARGE=1 to run them, and "
                     "--benchmark_filter=NAME to pick one):\n",
                     leftOut.size());
        for (const std::string& s : leftOut) std::fprintf(stderr, "  %s\n", s.c_str());
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
