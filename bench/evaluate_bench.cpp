// Time of one evaluation of the modifier (Kelvane::ModifyObject run by the node's pipeline) on
// generated grids and tori of about 10 thousand, 100 thousand and 1 million quads, under the
// defaults and under each grouping rule. Every timed iteration sends the node a change message
// and evaluates it again: the host's copy of the base object, the modifier and the release of
// the previous result are all in the figure; building the mesh and the scene are not. The case
// "host_copy" evaluates the same node without the modifier, which is the host's share alone.
//
// Some cases take minutes or hours per evaluation (the grouping pass compares every frame with
// every other frame for each group it starts, and the loop walk scans all edges at each step).
// They are registered only when KELVANE_BENCH_LARGE=1 is set; the program says which at start.
#include "bench/BenchMeshes.h"
#include "bench/BenchScene.h"
#include "shell/FrameParams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvbench {
namespace {

enum class Config { HostCopy, Defaults, ComplFaces, ParallEdges, GroupAll, BySmooth, Loop };

const char* ConfigName(Config c) {
    switch (c) {
    case Config::HostCopy: return "host_copy";
    case Config::Defaults: return "defaults";
    case Config::ComplFaces: return "compl_faces";
    case Config::ParallEdges: return "parall_edges";
    case Config::GroupAll: return "group_all";
    case Config::BySmooth: return "by_smooth";
    case Config::Loop: return "loop";
    }
    return "?";
}

// Sets the block (and the picks) of a scene's modifier for a configuration.
void Configure(BenchScene& scene, const BenchMesh& mesh, Config c) {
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
    }
}

void EvaluateCase(benchmark::State& state, Shape shape, int faces, Config config) {
    const BenchMesh& mesh = CachedMesh(shape, faces);
    BenchScene scene(mesh.mesh, config != Config::HostCopy);
    Configure(scene, mesh, config);
    // One evaluation first, so that every timed one also releases a previous result.
    scene.Reevaluate();
    const int before = scene.node->EvaluationCount();
    for (auto _ : state) {
        Object* out = scene.Reevaluate();
        benchmark::DoNotOptimize(out);
    }
    if (scene.node->EvaluationCount() - before != static_cast<int>(state.iterations())) {
        state.SkipWithError("the node did not evaluate on every iteration");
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
    double estimateSeconds;  // per evaluation, for the cases left out of the default run
};

std::string SizeName(int faces) {
    if (faces >= 1'000'000) return std::to_string(faces / 1'000'000) + "M";
    return std::to_string(faces / 1000) + "k";
}

std::string CaseName(const Case& c) {
    return std::string("evaluate/") + ShapeName(c.shape) + "/" + SizeName(c.faces) + "/" + ConfigName(c.config);
}

// Above this estimated time for one evaluation a case is left out of the default run.
constexpr double kLargeSeconds = 60.0;

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    const Config configs[] = {Config::HostCopy, Config::Defaults, Config::ComplFaces, Config::ParallEdges,
                              Config::GroupAll, Config::BySmooth, Config::Loop};
    for (Shape shape : {Shape::Grid, Shape::Torus})
        for (int faces : {10'000, 100'000, 1'000'000})
            for (Config config : configs) {
                const int iterations = faces >= 1'000'000 ? 2 : faces >= 100'000 ? 5 : 0;
                cases.push_back({shape, faces, config, iterations, 0.0});
            }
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
            name.c_str(), [c](benchmark::State& st) { EvaluateCase(st, c.shape, c.faces, c.config); });
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (c.iterations > 0) b->Iterations(c.iterations);
    }
    if (leftOut.empty()) {
        std::fprintf(stderr, "kelvane_bench: every case registered%s.\n", large ? " (KELVANE_BENCH_LARGE=1)" : "");
    } else {
        std::fprintf(stderr,
                     "kelvane_bench: %zu slow cases left out (set KELVANE_BENCH_LARGE=1 to run them, and "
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
