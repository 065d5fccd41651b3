// Time and peak memory of the report and the snapshot on generated grids of unit quads without
// `vt` (about 100 thousand and 1 million faces), each a run of build/bin/kelvane of its own:
// `map --report` against `map` alone, and a session's `report` and `snapshot` against a session
// that only loads the mesh. Inputs and outputs go to /dev/shm when it exists, so that the figures
// are the program's work and not the disk's (set KELVANE_BENCH_DIR to choose).
//
//   kelvane_report_bench [--faces N,N...] [--repeats N]
//
// Wall time is the median of the repeats, peak memory the largest peak resident size
// (wait4's ru_maxrss) among them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
    if (const char* dir = std::getenv("KELVANE_BENCH_DIR")) return dir;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
    return fs::temp_directory_path();
}

// An n x n grid of unit quads in the z = 0 plane, n the square root of faces rounded.
int WriteGrid(const std::string& path, int faces) {
    const int n = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces)))));
    std::ofstream out(path, std::ios::binary);
    out << "o grid\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) out << "v " << i << ' ' << j << " 0\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            out << "f " << a << ' ' << a + 1 << ' ' << a + n + 2 << ' ' << a + n + 1 << '\n';
        }
    return n * n;
}

struct Run {
    double seconds = 0;
    double peakMB = 0;
    bool ok = false;
};

// One run of the program with its output streams to /dev/null.
Run Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run r;
    if (pid < 0) return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

struct Case {
    std::string name;
    std::string baseline;  // the case this one is divided by ("" for a baseline)
    std::vector<std::string> args;
    std::string output;  // the file whose size is shown ("" for none)
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {100'000, 1'000'000};
    int repeats = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));
        else if (opt == "--faces") {
            sizes.clear();
            for (const char* p = argv[i + 1]; *p;) {
                sizes.push_back(std::atoi(p));
                while (*p && *p != ',') ++p;
                if (*p == ',') ++p;
            }
        } else {
            std::fprintf(stderr, "usage: kelvane_report_bench [--faces N,N...] [--repeats N]\n");
            return 2;
        }
    }
    const std::string kelvane = KELVANE_CLI_PATH;
    const fs::path dir = BenchDir() / ("kelvane_report_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto at = [&](const char* name) { return (dir / name).string(); };

    std::printf("| faces | case | wall s | peak MB | output MB | x time | x memory |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|\n");
    int failures = 0;
    for (int requested : sizes) {
        const int faces = WriteGrid(at("grid.obj"), requested);
        const std::string load = "load " + at("grid.obj") + "\n";
        std::ofstream(at("load.session")) << load;
        std::ofstream(at("report.session")) << load << "report " << at("out.json") << "\n";
        std::ofstream(at("snapshot.session")) << load << "snapshot " << at("out.svg") << "\n";
        const std::vector<Case> cases = {
            {"map", "", {kelvane, "map", at("grid.obj"), "-o", at("out.obj")}, ""},
            {"map --report", "map", {kelvane, "map", at("grid.obj"), "-o", at("out.obj"), "--report", at("out.json")},
             at("out.json")},
            {"session load", "", {kelvane, "session", at("load.session")}, ""},
            {"session report", "session load", {kelvane, "session", at("report.session")}, at("out.json")},
            {"session snapshot", "session load", {kelvane, "session", at("snapshot.session")}, at("out.svg")},
        };
        std::vector<Run> results;
        for (const Case& c : cases) {
            std::vector<double> times;
            Run worst;
            for (int k = 0; k < repeats; ++k) {
                const Run r = Spawn(c.args);
                if (!r.ok) {
                    std::fprintf(stderr, "%s at %d faces failed\n", c.name.c_str(), faces);
                    ++failures;
                }
                times.push_back(r.seconds);
                worst.peakMB = std::max(worst.peakMB, r.peakMB);
            }
            std::sort(times.begin(), times.end());
            worst.seconds = times[times.size() / 2];
            results.push_back(worst);
            std::error_code ec;
            const double outMB = c.output.empty() ? 0 : static_cast<double>(fs::file_size(c.output, ec)) / 1e6;
            std::string ratio = " |  |  |";
            for (size_t b = 0; b < cases.size() && !c.baseline.empty(); ++b)
                if (cases[b].name == c.baseline) {
                    char text[64];
                    std::snprintf(text, sizeof text, " | %.2f | %.2f |", worst.seconds / results[b].seconds,
                                  worst.peakMB / results[b].peakMB);
                    ratio = text;
                }
            std::printf("| %d | %s | %.2f | %.0f | %s%s\n", faces, c.name.c_str(), worst.seconds, worst.peakMB,
                        c.output.empty() ? "" : std::to_string(static_cast<int>(std::lround(outMB))).c_str(),
                        ratio.c_str());
            std::fflush(stdout);
            fs::remove(at("out.json"), ec);
            fs::remove(at("out.svg"), ec);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
