// Time of scripted editing on a 40 x 40 grid of unit quads, played line by line by the session
// runner (the plug-in loaded from its module, as `kelvane session` does): drawing N two-face
// chains with the chain tool ("Chain on", `click face 2k`, `dblclick face 2k+1`) against 800
// pick-face clicks on the same mesh, and one mouse move with the chain tool once 800 chains are
// drawn. Each click re-evaluates the modifier, so drawing chains costs about as much as picking
// faces only while a chain's layout costs in proportion to its elements.
//
// Each case runs in a process of its own (forked) and is timed from its first timed line to its
// last; lines that set the scene up, and the final check that the chains or picks are there, are
// not timed. "x picks" divides by the pick-clicks case of the same run.
//
//   kelvane_session_bench [--filter TEXT] [--repeats N]
#include "bench/ForkedCase.h"
#include "host/ProcessMemory.h"
#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"
#include "host/session/SessionRunner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kGridSide = 40;
constexpr int kMoveLines = 200;

// nx = ny = kGridSide unit quads in the z = 0 plane, face (i, j) = j * kGridSide + i: faces 2k
// and 2k + 1 share an edge for k < 800.
void WriteGrid(const std::string& path) {
    std::ofstream out(path);
    out << "o grid\n";
    for (int j = 0; j <= kGridSide; ++j)
        for (int i = 0; i <= kGridSide; ++i) out << "v " << i << ' ' << j << " 0\n";
    for (int j = 0; j < kGridSide; ++j)
        for (int i = 0; i < kGridSide; ++i) {
            const int a = j * (kGridSide + 1) + i + 1;
            out << "f " << a << ' ' << a + 1 << ' ' << a + kGridSide + 2 << ' ' << a + kGridSide + 1 << '\n';
        }
}

// A script in three parts: set-up lines, the timed lines, and a check that they did their work.
struct Script {
    std::vector<std::string> setup, timed, check;
};

enum class Kind { Picks, Chains, Moves };

struct Case {
    Kind kind;
    int count;  // pick clicks, chains drawn, or chains drawn before the moves
};

std::string CaseName(const Case& c) {
    switch (c.kind) {
    case Kind::Picks: return "pick_clicks/" + std::to_string(c.count);
    case Kind::Chains: return "chains/" + std::to_string(c.count);
    case Kind::Moves: return "move_with_chains/" + std::to_string(c.count);
    }
    return "?";
}

// The grid seen from above, 16 pixels a unit, with "Chain on".
std::vector<std::string> SceneLines(const std::string& mesh) {
    return {"load \"" + mesh + "\"", "view 800 800 90 20 20 25 20 20 0 0 1 0", "set \"Chain on=1\"", "open"};
}

void DrawChains(std::vector<std::string>& lines, int chains) {
    for (int k = 0; k < chains; ++k) {
        lines.push_back("click face " + std::to_string(2 * k));
        lines.push_back("dblclick face " + std::to_string(2 * k + 1));
    }
}

std::string ChainsCheck(int chains) {
    return "expect chains." + std::to_string(chains - 1) + ".elements.1.face == " + std::to_string(2 * chains - 1);
}

Script MakeScript(const Case& c, const std::string& mesh) {
    Script s;
    s.setup = SceneLines(mesh);
    switch (c.kind) {
    case Kind::Picks:
        s.setup.push_back("key 2");  // the pick-face tool
        for (int k = 0; k < c.count; ++k) s.timed.push_back("click face " + std::to_string(k));
        s.check.push_back("expect picked.faces == [" + std::to_string(c.count - 1) + "]");
        break;
    case Kind::Chains:
        s.setup.push_back("tool chains 1132 13061");
        DrawChains(s.timed, c.count);
        s.check.push_back(ChainsCheck(c.count));
        break;
    case Kind::Moves:
        s.setup.push_back("tool chains 1132 13061");
        DrawChains(s.setup, c.count);
        s.setup.push_back(ChainsCheck(c.count));
        for (int k = 0; k < kMoveLines; ++k)
            s.timed.push_back("move face " + std::to_string((k * 37) % (kGridSide * kGridSide)));
        break;
    }
    return s;
}

struct Result {
    double totalMs = 0;    // all timed lines
    double perLineMs = 0;  // median of the timed lines
    bool ok = false;
    char error[200] = {};
};

// Runs in the child: plays the script, timing each timed line.
Result RunCase(const Case& c, const std::string& mesh) {
    Result r;
    const Script s = MakeScript(c, mesh);
    const std::string name = CaseName(c);
    kvhost::SessionRunner runner(name, KELVANE_PLUGIN_PATH, std::cerr);
    int number = 0;
    auto play = [&](const std::string& line) {
        if (const auto command = kvhost::ReadScriptLine(line, ++number)) runner.Run(*command);
    };
    std::vector<double> times;
    try {
        for (const std::string& line : s.setup) play(line);
        for (const std::string& line : s.timed) {
            const auto t0 = std::chrono::steady_clock::now();
            play(line);
            const auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        for (const std::string& line : s.check) play(line);
    } catch (const kvhost::ScriptError& e) {
        std::snprintf(r.error, sizeof r.error, "line %lld: %s", static_cast<long long>(e.line), e.what());
        return r;
    }
    for (double t : times) r.totalMs += t;
    std::sort(times.begin(), times.end());
    r.perLineMs = times.empty() ? 0.0 : times[times.size() / 2];
    r.ok = true;
    return r;
}

// Runs the case in a forked process of its own.
Result RunIsolated(const Case& c, const std::string& mesh) {
    return kvbench::RunForked<Result>([&] { return RunCase(c, mesh); });
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // As `kelvane session` does at start-up.
    kvhost::SetUpProcessMemory(kvhost::MemoryUse::Editing);
    std::string filter;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--filter" && i + 1 < argc) filter = argv[++i];
        else if (a == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: kelvane_session_bench [--filter TEXT] [--repeats N]\n");
            return 2;
        }
    }
    char folder[] = "/tmp/kelvane_session_bench.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("kelvane_session_bench: mkdtemp");
        return 1;
    }
    const std::string mesh = std::string(folder) + "/grid40.obj";
    WriteGrid(mesh);

    const Case cases[] = {{Kind::Picks, 800},  {Kind::Chains, 50},  {Kind::Chains, 100},
                          {Kind::Chains, 200}, {Kind::Chains, 400}, {Kind::Moves, 800}};
    std::printf("| case | ms (median of %d) | x pick clicks | ms per line (median) |\n", repeats);
    std::printf("|---|---:|---:|---:|\n");
    double picksMs = 0;
    int failures = 0;
    for (const Case& c : cases) {
        const std::string name = CaseName(c);
        if (c.kind != Kind::Picks && !filter.empty() && name.find(filter) == std::string::npos) continue;
        std::vector<double> totals, lines;
        std::string error;
        for (int k = 0; k < repeats && error.empty(); ++k) {
            const Result r = RunIsolated(c, mesh);
            if (!r.ok) error = r.error;
            totals.push_back(r.totalMs);
            lines.push_back(r.perLineMs);
        }
        if (!error.empty()) {
            std::printf("| %s | failed: %s | | |\n", name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        const double total = Median(totals);
        if (c.kind == Kind::Picks) picksMs = total;
        std::printf("| %s | %.1f | %.2f | %.3f |\n", name.c_str(), total, picksMs > 0 ? total / picksMs : 0.0,
                    Median(lines));
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
