// Time of the modifier's evaluation (Kelvane::ModifyObject run by the node's pipeline) on
// generated grids and tori of about 10 thousand, 100 thousand and 1 million quads, and chains
// along strips, under the defaults and each grouping, flood, continuity and weld setting.
//
// Each case runs in a process of its own (forked), so that no case inherits the allocator state
// an earlier case left: the child builds the mesh and the scene, then times the first evaluation
// (what `kelvane map` pays: the host's copy of the base object, the modifier filling its buffers
// for the first time) and then several re-evaluations after a change message (what an editing
// session pays: the same, plus releasing the previous result, with the modifier's buffers
// reused), and reports their median, with the new page faults (minor faults) of a re-evaluation
// on average: pages that freed storage handed back to the system and a later one took again.
// "host_copy" evaluates the same node without the modifier: the host's share alone, which every
// ratio in the table is taken against. The process keeps its memory as the kelvane command does.
//
//   kelvane_bench [--filter TEXT] [--sizes 10k,100k,1M] [--repeats N]
#include "bench/BenchMeshes.h"
#include "bench/ForkedCase.h"
#include "host/ProcessMemory.h"
#include "support/PluginSupport.h"
#include "shell/FrameParams.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kvbench {
namespace {

enum class Config {
    HostCopy, Defaults, ComplFaces, ParallEdges, GroupAll, BySmooth, Loop, Continuity, Weld, Chain, GroupAllChain,
    ContinuityByGroup, ContinuityPlain
};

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
    case Config::GroupAllChain: return "group_all_chain_on";
    case Config::ContinuityByGroup: return "continuity_by_group";
    case Config::ContinuityPlain: return "continuity_compl_faces";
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
    case Config::GroupAllChain:
        pb->SetValue(PARAM_GROUP_ALL, 0, 1);
        pb->SetValue(PARAM_CHAIN_ON, 0, 1);
        break;
    // Continuity by group with "By compl faces", and the same settings without "Use group".
    case Config::ContinuityByGroup:
        pb->SetValue(PARAM_CONTINUITY_BY_GROUP, 0, 1);
        [[fallthrough]];
    case Config::ContinuityPlain:
        pb->SetValue(PARAM_CONTINUED, 0, 1);
        pb->SetValue(PARAM_PARALLEL_FACE, 0, 1);
        break;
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

struct Case {
    Shape shape;
    int faces;
    Config config;
};

std::string SizeName(int faces) {
    if (faces >= 1'000'000) return std::to_string(faces / 1'000'000) + "M";
    return std::to_string(faces / 1000) + "k";
}

std::string CaseName(const Case& c) {
    return std::string(ShapeName(c.shape)) + "/" + SizeName(c.faces) + "/" + ConfigName(c.config);
}

std::vector<Case> AllCases(const std::vector<int>& sizes) {
    std::vector<Case> cases;
    const Config configs[] = {Config::HostCopy,     Config::Defaults,          Config::ComplFaces,
                              Config::ParallEdges,  Config::GroupAll,          Config::GroupAllChain,
                              Config::BySmooth,     Config::Loop,              Config::Continuity,
                              Config::ContinuityPlain, Config::ContinuityByGroup, Config::Weld};
    for (int faces : sizes) {
        for (Shape shape : {Shape::Grid, Shape::Torus})
            for (Config config : configs) cases.push_back({shape, faces, config});
        cases.push_back({Shape::Strip, faces, Config::HostCopy});
        cases.push_back({Shape::Strip, faces, Config::Chain});
    }
    return cases;
}

struct Result {
    double firstMs = 0, reevalMs = 0;
    double reevalFaults = 0;  // new page faults (minor faults) per re-evaluation, over all repeats
    long peakKb = 0;  // the process's peak resident size, mesh and scene included
    bool ok = false;
    char error[120] = {};
};

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs in the child: one scene, its first evaluation, then `repeats` re-evaluations.
Result RunCase(const Case& c, int repeats) {
    Result r;
    const BenchMesh& mesh = CachedMesh(c.shape, c.faces);
    kvtest::ModScene scene(mesh.mesh, c.config != Config::HostCopy);
    Configure(scene, mesh, c.config);
    auto check = [&](Object* out) {
        auto* poly = dynamic_cast<PolyObject*>(out);
        if (!poly || poly->GetMesh().FNum() != mesh.mesh.FNum())
            std::snprintf(r.error, sizeof r.error, "the evaluation gave no poly object of the input's size");
        else if (scene.mod && !poly->GetMesh().MapHasData(1))
            std::snprintf(r.error, sizeof r.error, "the evaluation wrote no coordinates on channel 1");
        return r.error[0] == 0;
    };
    auto t0 = std::chrono::steady_clock::now();
    Object* out = scene.Reevaluate();
    auto t1 = std::chrono::steady_clock::now();
    if (!check(out)) return r;
    r.firstMs = Ms(t0, t1);
    std::vector<double> times;
    const int before = scene.node->EvaluationCount();
    const long faultsBefore = MinorFaults();
    for (int i = 0; i < repeats; ++i) {
        t0 = std::chrono::steady_clock::now();
        out = scene.Reevaluate();
        t1 = std::chrono::steady_clock::now();
        times.push_back(Ms(t0, t1));
    }
    r.reevalFaults = static_cast<double>(MinorFaults() - faultsBefore) / repeats;
    if (scene.node->EvaluationCount() - before != repeats) {
        std::snprintf(r.error, sizeof r.error, "the node did not evaluate on every repeat");
        return r;
    }
    if (!check(out)) return r;
    std::sort(times.begin(), times.end());
    r.reevalMs = times.empty() ? 0.0 : times[times.size() / 2];
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    r.peakKb = usage.ru_maxrss;
    r.ok = true;
    return r;
}

// Runs the case in a forked process of its own.
Result RunIsolated(const Case& c, int repeats) {
    return RunForked<Result>([&] { return RunCase(c, repeats); });
}

std::vector<int> ParseSizes(const std::string& text) {
    std::vector<int> sizes;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item == "10k") sizes.push_back(10'000);
        else if (item == "100k") sizes.push_back(100'000);
        else if (item == "1M") sizes.push_back(1'000'000);
        else if (!item.empty()) sizes.push_back(std::atoi(item.c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return sizes;
}

}  // namespace
}  // namespace kvbench

int main(int argc, char** argv) {
    using namespace kvbench;
    // As `kelvane session` and `kelvane edit` do at start-up: re-evaluations are what is measured.
    kvhost::SetUpProcessMemory(kvhost::MemoryUse::Editing);
    std::string filter;
    std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    int repeats = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--filter" && i + 1 < argc) filter = argv[++i];
        else if (a == "--sizes" && i + 1 < argc) sizes = ParseSizes(argv[++i]);
        else if (a == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: kelvane_bench [--filter TEXT] [--sizes 10k,100k,1M] [--repeats N]\n");
            return 2;
        }
    }
    std::printf("| case | first ms | x host copy | re-eval ms (median of %d) | x host copy | re-eval faults | peak MB |\n",
                repeats);
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    std::map<std::string, Result> hostCopy;  // by shape and size
    int failures = 0;
    for (const Case& c : AllCases(sizes)) {
        const std::string name = CaseName(c);
        const std::string base = std::string(ShapeName(c.shape)) + "/" + SizeName(c.faces);
        if (c.config != Config::HostCopy && !filter.empty() && name.find(filter) == std::string::npos) continue;
        const Result r = RunIsolated(c, repeats);
        if (!r.ok) {
            std::printf("| %s | failed: %s | | | | | |\n", name.c_str(), r.error);
            ++failures;
            continue;
        }
        if (c.config == Config::HostCopy) hostCopy[base] = r;
        const auto h = hostCopy.find(base);
        const bool haveBase = h != hostCopy.end() && h->second.firstMs > 0 && h->second.reevalMs > 0;
        std::printf("| %s | %.2f | %.1f | %.2f | %.1f | %.0f | %.0f |\n", name.c_str(), r.firstMs,
                    haveBase ? r.firstMs / h->second.firstMs : 0.0, r.reevalMs,
                    haveBase ? r.reevalMs / h->second.reevalMs : 0.0, r.reevalFaults, r.peakKb / 1024.0);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
