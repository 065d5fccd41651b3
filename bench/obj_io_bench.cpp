// Time of the OBJ file side of a run on generated grids of about 10 thousand, 100 thousand and
// 1 million quads (v, vt and f v/vt lines, as a modeller writes them): reading (ReadObj, with the
// mesh build), writing (WriteObj: the rewritten text and its atomic write), and the round trip of
// a run that maps nothing (read, the host's copy of the mesh, write). Each case writes its own
// input file before it is timed and removes it afterwards. Files go to /dev/shm when it exists,
// so that the figures are the program's work and not the disk's (set KELVANE_BENCH_DIR to choose).
//
// `kelvane_obj_io_bench --write-grid FACES PATH` writes the generated OBJ of about FACES quads to
// PATH and exits, for timing `kelvane map` end to end on the same text.
#include "host/ObjFile.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void AppendNumber(std::string& s, double v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    s.append(text, r.ptr);
}

// An n x n grid of quads (n = the square root of faces, rounded) with a gentle wave in z and
// texture coordinates shared between neighbouring faces.
std::string GridObjText(int faces) {
    const int n = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces)))));
    std::string s = "# generated grid of " + std::to_string(n * n) + " quads\no grid\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            s += "v ";
            AppendNumber(s, i * 0.01);
            s += ' ';
            AppendNumber(s, j * 0.01);
            s += ' ';
            AppendNumber(s, 0.001 * ((i * 7 + j * 13) % 17));
            s += '\n';
        }
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            s += "vt ";
            AppendNumber(s, static_cast<double>(i) / n);
            s += ' ';
            AppendNumber(s, static_cast<double>(j) / n);
            s += '\n';
        }
    s += "g grid\nusemtl grid\ns 1\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            s += 'f';
            for (int k : {a, b, c, d}) {
                const std::string id = std::to_string(k);
                s += ' ';
                s += id;
                s += '/';
                s += id;
            }
            s += '\n';
        }
    return s;
}

fs::path BenchDir() {
    if (const char* dir = std::getenv("KELVANE_BENCH_DIR")) return dir;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
    return fs::temp_directory_path();
}

// A generated input file of its own for one case, removed when the case ends.
class GridFile {
public:
    explicit GridFile(int faces, const char* role)
        : path_((BenchDir() / ("kelvane_obj_bench_" + std::to_string(::getpid()) + "_" + role + ".obj")).string()),
          out_(path_ + ".out.obj") {
        std::ofstream(path_, std::ios::binary) << GridObjText(faces);
    }
    ~GridFile() {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(out_, ec);
    }
    const std::string& Path() const { return path_; }
    const std::string& Out() const { return out_; }

private:
    std::string path_, out_;
};

void SetCounters(benchmark::State& st, const kvhost::ObjDocument& doc, const std::string& path) {
    std::error_code ec;
    const double bytes = static_cast<double>(fs::file_size(path, ec));
    st.counters["faces"] = static_cast<double>(doc.faces.size());
    st.counters["MB/s"] = benchmark::Counter(bytes * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void Read(benchmark::State& st, int faces) {
    const GridFile file(faces, "read");
    std::size_t read = 0;
    for (auto _ : st) {
        const kvhost::ObjDocument doc = kvhost::ReadObj(file.Path());
        read = doc.faces.size();
        benchmark::DoNotOptimize(read);
    }
    SetCounters(st, kvhost::ReadObj(file.Path()), file.Path());
}

void Write(benchmark::State& st, int faces) {
    const GridFile file(faces, "write");
    const kvhost::ObjDocument doc = kvhost::ReadObj(file.Path());
    for (auto _ : st) kvhost::WriteObj(doc, doc.mesh, 1, file.Out(), {});
    SetCounters(st, doc, file.Out());
}

// What a run that maps nothing does with the files: read, the evaluation's copy of the mesh,
// write the copy's channel 1.
void RoundTrip(benchmark::State& st, int faces) {
    const GridFile file(faces, "roundtrip");
    for (auto _ : st) {
        const kvhost::ObjDocument doc = kvhost::ReadObj(file.Path());
        const MNMesh copy = doc.mesh;
        kvhost::WriteObj(doc, copy, 1, file.Out(), {});
    }
    SetCounters(st, kvhost::ReadObj(file.Path()), file.Path());
}

int WriteGrid(const char* faces, const char* path) {
    const int n = std::atoi(faces);
    if (n <= 0) {
        std::fprintf(stderr, "kelvane_obj_io_bench: --write-grid FACES PATH: FACES must be a positive number\n");
        return 2;
    }
    std::ofstream out(path, std::ios::binary);
    out << GridObjText(n);
    if (!out.flush()) {
        std::fprintf(stderr, "kelvane_obj_io_bench: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-grid") return WriteGrid(argv[2], argv[3]);
    for (int faces : {10'000, 100'000, 1'000'000}) {
        const std::string size = faces >= 1'000'000 ? "1M" : std::to_string(faces / 1000) + "k";
        const int iterations = faces >= 1'000'000 ? 3 : faces >= 100'000 ? 10 : 50;
        benchmark::RegisterBenchmark(("obj/read/" + size).c_str(), Read, faces)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
        benchmark::RegisterBenchmark(("obj/write/" + size).c_str(), Write, faces)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
        benchmark::RegisterBenchmark(("obj/roundtrip/" + size).c_str(), RoundTrip, faces)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
