// Golden outputs of the map job: a table of OBJ inputs (written by hand, generated, and the
// examples) times settings, each run's OUT and report compared by hash with what they were when
// the table was recorded, and the reader's exact message for each kind of bad input. A change to
// the reader, the writer or the mesh build that alters one byte of a result shows up here.
#include "host/MapJob.h"
#include "host/ObjFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Owns a fresh temporary folder for one test and deletes it, with everything in it, when the test
// ends, so that runs never share files or leave them behind.
class GoldenDir {
public:
    // mkdtemp replaces the trailing XXXXXX of the template in place, so it needs the writable
    // buffer of a non-const string. If it fails, the constructor throws and there is no folder for
    // the destructor to remove.
    GoldenDir() {
        std::string tmpl = (fs::temp_directory_path() / "kelvane-golden-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~GoldenDir() {
        // remove_all is given an error_code so that a failed cleanup cannot throw out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Joins a name onto the folder. With an empty name the result ends in a separator, which the
    // golden test uses to find the folder inside error messages.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Binary mode keeps CR and LF bytes exactly as written, and the line-end inputs depend on that.
// The temporary stream flushes and closes at the end of the statement.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Reads the whole file in binary mode. A missing file gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// FNV-1a, 64 bits, as 16 hex digits.
std::string Hash(const std::string& bytes) {
    // Starts from the FNV-1a 64-bit offset basis. Each byte is XORed in first and then multiplied
    // by the FNV prime, and that order is what makes it 1a.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Sixteen hex digits plus the terminating NUL fill the 17 bytes exactly. %016llx pads small
    // hashes with leading zeros, so every hash has the same width.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Six fixed decimals make the generated text the same on every platform; for example, 0.01 * 13
// prints as 0.130000.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// An nx x ny grid of quads sharing their texture vertices, with smoothing groups and two
// materials by rows, then a hexagon of its own without texture vertices.
std::string GridObj(int nx, int ny) {
    std::string s = "# grid\nmtllib grid.mtl\no grid\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) s += "v " + Num(i * 0.5) + " " + Num(j * 0.25 + 0.01 * i) + " 0\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) s += "vt " + Num(double(i) / nx) + " " + Num(double(j) / ny) + "\n";
    for (int j = 0; j < ny; ++j) {
        // Materials and smoothing change only every third row. Rows 0, 6 and 12 get material a
        // with group 1, and rows 3, 9 and 15 get material b with smoothing off.
        if (j % 3 == 0) s += j % 2 ? "usemtl b\ns off\n" : "usemtl a\ns 1\n";
        for (int i = 0; i < nx; ++i) {
            // Corner indices are 1-based and row-major over the (nx + 1) x (ny + 1) vertex grid.
            // For nx = 13, the quad at i = 0, j = 0 is a = 1, b = 2, c = 16, d = 15. The vt lines
            // are written in the same order, so each corner uses one number for both its vertex
            // and its texture vertex.
            const int a = j * (nx + 1) + i + 1, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            s += "f";
            for (int k : {a, b, c, d}) s += " " + std::to_string(k) + "/" + std::to_string(k);
            s += "\n";
        }
    }
    // Adds six vertices at z = 1. x runs 20, 21, 22 twice; y is 0 for k < 3 and 1 for k >= 3,
    // raised by 0.5 for k = 1 and k = 4.
    for (int k = 0; k < 6; ++k) s += "v " + Num(20 + (k % 3)) + " " + Num(k / 3 + 0.5 * (k == 1 || k == 4)) + " 1\n";
    // Relative indices count back from the last vertex, so -6 is k = 0 and -1 is k = 5. The order
    // 0, 1, 2, 5, 4, 3 walks around the hexagon. This face has no texture vertices, although the
    // grid's faces do.
    return s + "s 3\nf -6 -5 -4 -1 -2 -3\n";
}

// A closed torus of nu x nv quads with normals and texture coordinates that have a seam.
std::string TorusObj(int nu, int nv) {
    std::string s;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // u runs around the main ring and v around the tube. The tube has radius 1 around a
            // ring of radius 3, and each normal is the unit direction out from the tube's centre
            // line.
            const double u = 6.283185307179586 * i / nu, v = 6.283185307179586 * j / nv;
            s += "v " + Num((3 + std::cos(v)) * std::cos(u)) + " " + Num((3 + std::cos(v)) * std::sin(u)) + " " +
                 Num(std::sin(v)) + "\n";
            s += "vn " + Num(std::cos(v) * std::cos(u)) + " " + Num(std::cos(v) * std::sin(u)) + " " +
                 Num(std::sin(v)) + "\n";
        }
    // The texture grid has one more column and one more row than the vertex grid. The last quads
    // therefore wrap back to the first positions of their row or ring but take texture vertices
    // from column nu or row nv, and that is the seam.
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) s += "vt " + Num(double(i) / nu) + " " + Num(double(j) / nv) + "\n";
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // Worked example: nu = 12, i = 11, j = 0 gives 0-based positions 11, 0, 12, 23,
            // wrapped by the modulo, but texture vertices 11, 12, 25, 24.
            const int v[4] = {j * nu + i, j * nu + (i + 1) % nu, ((j + 1) % nv) * nu + (i + 1) % nu,
                              ((j + 1) % nv) * nu + i};
            const int t[4] = {j * (nu + 1) + i, j * (nu + 1) + i + 1, (j + 1) * (nu + 1) + i + 1,
                              (j + 1) * (nu + 1) + i};
            s += "f";
            for (int k = 0; k < 4; ++k)
                s += " " + std::to_string(v[k] + 1) + "/" + std::to_string(t[k] + 1) + "/" + std::to_string(v[k] + 1);
            s += "\n";
        }
    return s;
}

// Written by hand: comments, groups, materials, smoothing, normals, relative indices, tabs, a
// comment after a face, lines the reader does not know, a w coordinate.
const char* const kHandInput =
    "# hand written\n"
    "mtllib missing.mtl\n"
    "o part\n"
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "v 2 0 0\n"
    "v 2.5 0.5 0 1.0\n"
    "v +2 1 0 0.2 0.3 0.4\n"
    "vn 0 0 1\n"
    "vt 0 0\n"
    "vt 1 0 0.5\n"
    "vt 1 1\n"
    "vt 0 1\n"
    "g left\n"
    "usemtl red\n"
    "s 1\n"
    "f  1/1/1\t2/2/1 3/3/1 4/4/1  # quad\n"
    "custom-tag 7\n"
    "g right\n"
    "usemtl blue # with a comment\n"
    "s off\n"
    "f 2//1 5//1 6//1 7//1 3//1\n"
    "l 1 2\n"
    "f 4/-3 3/-2 7/-1\n"
    "\n"
    "\f# form feed\n";

// The model of an unknown program: CR LF, a byte-order mark, no texture vertices, the last line
// without an end.
const char* const kBomCrlfInput =
    "\xEF\xBB\xBF# crlf\r\nv 0 0 0\r\nv 2 0 0\r\nv 2 1 0\r\nv 0 1 0\r\nv 4 0 0\r\nv 4 1 0\r\nvn 0 0 1\r\n"
    "g g1\r\nf 1//1 2//1 3//1 4//1\r\nf 2//1 5//1 6//1 3//1";

// CR alone and mixed line ends; one face with texture vertices, one without.
const char* const kCrMixedInput =
    "v 0 0 0\rv 1 0 0\r\nv 1 1 0\nv 0 1 0\rv 2 0.5 0\rvt 0.25 0.25\r\nvt 0.75 0.25\rvt 0.75 0.75\n"
    "vt 0.25 0.75\rf 1/1 2/2 3/3 4/4\rf 2 5 3\r# end\r";

// One OBJ source. The loop decides by whether example is non-null: if so, the file is read from
// the examples folder and text is not used.
struct Input {
    const char* name;
    std::string text;  // empty: an example file
    const char* example;
};

struct Setting {
    const char* name;
    std::string args;  // options of `kelvane map` as words: --set NAME=VALUE, --scene, --channel, ...
};

// The options a setting names, applied to a map job.
void Apply(kvhost::MapOptions& o, const Setting& s, const std::string& scene) {
    // Splits args on spaces; repeated spaces yield no empty words.
    std::vector<std::string> words;
    std::string w;
    for (char c : s.args) {
        if (c == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            // An underscore stands for a space inside a word. For example, "--set
            // Weld_treshold=0.05" gives the parameter name "Weld treshold" with the value "0.05".
            w += c == '_' ? ' ' : c;
        }
    }
    if (!w.empty()) words.push_back(w);
    // Words are read as key and value pairs. A last key that has no value is skipped.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const std::string& key = words[i];
        const std::string& value = words[i + 1];
        if (key == "--set") {
            // The name is everything before the first '=' and the value is everything after it.
            const std::size_t eq = value.find('=');
            o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (key == "--channel") {
            // std::stoi throws on a value that is not a number, and that exception ends the test.
            o.channel = std::stoi(value);
        } else if (key == "--level") {
            o.level = value;
        } else if (key == "--select-faces") {
            o.selectFaces = kvhost::ParseIndexList(key, value);
        } else if (key == "--scene") {
            // The word after --scene is ignored; the job always gets the scene file the test
            // wrote.
            o.scenePath = scene;
        } else {
            // FAIL() returns from Apply at once, so options after an unknown one are never
            // applied.
            FAIL() << "unknown option " << key;
        }
    }
}

// A scene file that sets MapCh to 0: the modifier then maps nothing.
std::string NoPassScene() {
    // Encodes a 32-bit value as four bytes, lowest byte first.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    };
    // The explicit length of 14 keeps the NUL after the name; constructing the string from the
    // literal alone would stop before it.
    return std::string("KELVANE-SCENE\0", 14) + u32(1) + u32(1) + std::string("\x10\x00\x01", 3) + u32(0) + u32(0);
}

}  // namespace

TEST(ObjRewriteGolden, OutputsAndReportsStayByteIdentical) {
    const std::string examples = std::string(KELVANE_SOURCE_DIR) + "/examples/";
    // The inputs are the three hand-written texts, a grid at two sizes, a torus, and three example
    // files read from the source tree.
    const Input inputs[] = {
        {"hand", kHandInput, nullptr},
        {"bom-crlf", kBomCrlfInput, nullptr},
        {"cr-mixed", kCrMixedInput, nullptr},
        {"grid", GridObj(13, 9), nullptr},
        {"torus", TorusObj(12, 8), nullptr},
        {"large grid", GridObj(70, 45), nullptr},
        {"box_tower", "", "box_tower.obj"},
        {"cylinder_caps", "", "cylinder_caps.obj"},
        {"folded_strip", "", "folded_strip.obj"},
    };
    // Every setting is applied to every input, which gives the 9 x 7 cells of expected.
    const Setting settings[] = {
        {"defaults", ""},
        {"no pass, channel 1", "--scene x --channel 1"},
        {"sizes and angle", "--set Width=3.5 --set Height=2 --set Angle=30 --set UTile=2 --set UFlip=1"},
        {"face level", "--level face --select-faces 1"},
        {"parallel edges, weld", "--set Parallel=1 --set Weld=1 --set Weld_treshold=0.05"},
        {"continuity by smoothing", "--set BySmooth=1 --set Continued=1 --set Group_center=1"},
        {"channel 3", "--set MapCh=3 --set Group_all=1 --channel 3"},
    };
    // input x setting: hash of OUT, then of the report; or the error, with the folder as {DIR}.
    const char* const expected[std::size(inputs)][std::size(settings)] = {
        // hand
        {"ab8227199ba1b947 f2ba67cf85e1c615", "4ca06db398e238bd 7c81df36fcff6007",
         "967f386d14ada36e b4da2b40ee32492a", "0cc38fef20f325d3 443d8d3487595a02",
         "b92f830a73a0e729 73ef61518754c6e1", "70a61ab6ba40cf7f 85001b0d2627e88c",
         "b6fcabd521258204 e259f6897398e478"},
        // bom-crlf
        {"10e89d439eebcddc e8e9a4be487f2f66",
         "--channel 1: the mesh has no texture coordinates of its own on that channel, and nothing was mapped: "
         "\"MapCh\" is 0 (set by the scene {DIR}nopass.kvs)",
         "f5dc13428192c7e4 720747fe296a5c27", "9505221856398c79 38e246c3dccf102f",
         "04155f37ce527290 5ff70f019772e326", "f94cccff133c5511 6a2dcd4fd55aaacd",
         "0c2a4aa67bd68ed2 a25ba7c50a9c1453"},
        // cr-mixed
        {"12f4024f20a9aa30 b0c16c8f85c754c1", "c82b241922d2366c f6e37700811e87d8",
         "fb89eb9a97d21855 6b43142173213b8e", "c0270e69bd3f49ab da6b82e486502f8d",
         "08c934298a6b5944 24529994cb794a6d", "32e8c8f2a9f7db72 d0f7a26a235e0932",
         "316a403c4c3c454c 87aa1def552288e4"},
        // grid
        {"bd98357ec0b33505 8c383d0dcafef1aa", "e5fc8970e426b7fe 4e0ac470ad571c27",
         "b0d0e4402494d6e2 b91a8546e19a2323", "61f03a98f625bd33 0b12427275700e70",
         "a0a2d28ffcad5dd5 9136febe8f8897ea", "7eb54254649b4bef 50cafd5663d12953",
         "69b4ededb6170a31 546fbf2196325d17"},
        // torus
        {"cb5179a4a1a6ec39 a3ddf32fcebafda8", "65aec277f1b1a893 12775349dab42357",
         "3fe35fe08ddaeed5 ed8f4bcb3c7d4795", "ada95dad72b71857 6ae4c4e496856a5c",
         "791948b11e21362f a29e2e0cf445b8f8", "90ab5483832499ee 2cc981f58e9cb525",
         "cd63eff07807014b 335634f549b13af1"},
        // large grid
        {"042371232f2044c8 939d8f32791debff", "41b892611d89f2f0 14c3d7cd693fa718",
         "c3b98025829ee69e 6793b2d50f00eb78", "ffa17c50c5428515 2a2ece149b3c8f25",
         "7dfacd71db574456 c4c5ebfbf9e1e89b", "d1e609b680f34b50 22ee1040f5db30c6",
         "248c6337219e1ada b6f7fca9f10af326"},
        // box_tower
        {"98a2581692f14eae 343f1c1e07202716",
         "--channel 1: the mesh has no texture coordinates of its own on that channel, and nothing was mapped: "
         "\"MapCh\" is 0 (set by the scene {DIR}nopass.kvs)",
         "3b98eaa7f16fdf0c e7abcf63002d6597", "f317a402bba3a73c ac597b58380df495",
         "8f7ee047c7817919 db5906db7de83416", "59c684bbafb44611 ab01e3f52f65ce20",
         "7c734d5cf697947e 8ef0bb8bfc050ec3"},
        // cylinder_caps
        {"170169a28162dafb ad462ef74e4dd005",
         "--channel 1: the mesh has no texture coordinates of its own on that channel, and nothing was mapped: "
         "\"MapCh\" is 0 (set by the scene {DIR}nopass.kvs)",
         "bd16d08b77853767 6e97d9725ad8b6da", "218af29c6d4ac012 f1b7a01e1c444138",
         "2c2678af99f38c21 2c969817ff4ba211", "1ad36809ed2e413a 02a98e47227a24d5",
         "e979827c1e3540fc 9904dc3ac3343ea8"},
        // folded_strip
        {"5243c421ecc04d38 28a26142a3877ebc",
         "--channel 1: the mesh has no texture coordinates of its own on that channel, and nothing was mapped: "
         "\"MapCh\" is 0 (set by the scene {DIR}nopass.kvs)",
         "c7b2a16157d7eb13 069c424893883c91", "761ac783c513165d 362d9337f29ab2b3",
         "b8f7d7f614ed4045 62e8dd21235025dc", "5be0cfc35c6fab4e ed50da235c06b92b",
         "2c293aeff9f820f9 f84050a0ffd49355"},
    };

    // Everything the test writes goes into this folder: the scene, the hand-written and generated
    // inputs, and each run's OUT and report.
    GoldenDir dir;
    const std::string scene = dir / "nopass.kvs";
    WriteBytes(scene, NoPassScene());
    std::string table;
    bool same = true;
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        const Input& in = inputs[i];
        // Hand-written and generated inputs are written as name.obj. The example inputs are read
        // where they are and never written.
        std::string inPath = dir / (std::string(in.name) + ".obj");
        if (in.example) inPath = examples + in.example;
        else WriteBytes(inPath, in.text);
        // table collects the results in the same C++ layout as expected, so that after an intended
        // change it can be printed and pasted in.
        table += std::string("        // ") + in.name + "\n        {";
        for (std::size_t k = 0; k < std::size(settings); ++k) {
            // A fresh MapOptions for each cell keeps options of one setting from carrying into the
            // next.
            kvhost::MapOptions o;
            o.input = inPath;
            o.output = dir / "out.obj";
            o.reportPath = dir / "report.json";
            o.pluginPath = KELVANE_PLUGIN_PATH;
            Apply(o, settings[k], scene);
            std::string got;
            try {
                kvhost::RunMap(o);
                got = Hash(ReadBytes(o.output)) + " " + Hash(ReadBytes(o.reportPath));
            } catch (const std::exception& e) {
                got = e.what();
                // Error messages can hold paths inside the random temporary folder. Each
                // occurrence of the folder with its trailing separator becomes {DIR}, so the
                // expected "{DIR}nopass.kvs" matches on every run.
                for (auto at = got.find(dir / ""); at != std::string::npos; at = got.find(dir / ""))
                    got.replace(at, (dir / "").size(), "{DIR}");
            }
            // Removing both files after each run means the next cell hashes only what its own run
            // wrote.
            fs::remove(o.output);
            fs::remove(o.reportPath);
            // A mismatch is recorded with ADD_FAILURE, which does not stop the loop. Every cell is
            // therefore run, and the whole current table can be printed.
            if (got != expected[i][k]) {
                same = false;
                ADD_FAILURE() << in.name << " x " << settings[k].name << ": " << got;
            }
            table += std::string(k ? ", " : "") + "\"" + got + "\"";
        }
        table += "},\n";
    }
    if (!same) std::fprintf(stderr, "the table as it is now:\n%s", table.c_str());
}

TEST(ObjRewriteGolden, ReaderMessagesStayWordForWord) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";  // lines 1-4
    // The 51-character token, fifty 7s followed by an x, is expected to appear in the message cut
    // short and ended by "...".
    const std::string longToken(50, '7');
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {tri + "f 1 2\n", 5, "a face needs at least 3 corners, this one has 2"},
        {tri + "f # none\n", 5, "a face needs at least 3 corners, this one has 0"},
        {tri + "f 1 0 3\n", 5, "vertex index 0 is not valid (indices start at 1)"},
        {tri + "f 1 2 5\n", 5, "vertex index 5 is out of range (4 vertices defined before this line)"},
        {tri + "f 1 2 -5\n", 5, "vertex index -5 is out of range (4 vertices defined before this line)"},
        {tri + "f 1 2 99999999999999999999\n", 5, "vertex index '99999999999999999999' is out of range"},
        {tri + "f 1 2 3#c\n", 5, "malformed vertex index '3#c'"},
        {tri + "f 1 2 +3\n", 5, "malformed vertex index '+3'"},
        {tri + "f 1 2 " + longToken + "x\n", 5,
         "vertex index '7777777777777777777777777777777777777777...' is out of range"},
        {tri + "vt 0 0\nf 1/1 2/2 3/2\n", 6, "texture vertex index 2 is out of range (1 texture vertices defined "
                                             "before this line)"},
        {tri + "vt 0 0\nf 1/1 2/x 3/1\n", 6, "malformed texture vertex index 'x'"},
        {tri + "f 1//1 2//1 3//1\n", 5, "normal index 1 is out of range (0 normals defined before this line)"},
        {tri + "vn 0 0 1\nf 1//1 2//1 3//0\n", 6, "normal index 0 is not valid (indices start at 1)"},
        {tri + "f 1 2 1\n", 5, "the face uses vertex 1 twice"},
        {tri + "f 4 2 3 2 4\n", 5, "the face uses vertex 4 twice"},
        {tri + "f 1 2 3\nf 2 1 4\nf 4 1 2\n", 7, "the edge between vertices 1 and 2 is used by more than two faces"},
        {tri + "f 1 2 3 4\nf 2 1 3\nf 3 2 4\nf 2 3 1\n", 7,
         "the edge between vertices 3 and 2 is used by more than two faces"},
        {tri + "f 1/1/1/1 2 3\n", 5, "malformed corner '1/1/1/1'"},
        {tri + "f /1 2 3\n", 5, "malformed corner '/1'"},
        {tri + "f 1// 2 3\n", 5, "malformed corner '1//'"},
        {tri + "vt 0 0\nf 1/1 2 3\n", 6, "some corners have texture vertices and some do not"},
        {tri + "vt 0 0\nf 1//1 2/1 3/1\n", 6, "normal index 1 is out of range (0 normals defined before this line)"},
        {tri + "v 1 x 2\n", 5, "vertex: malformed number 'x'"},
        {tri + "v 1 2\n", 5, "a vertex needs 3 coordinates, this one has 2"},
        {tri + "v 1 2 3abc\n", 5, "vertex: malformed number '3abc'"},
        {tri + "v 1 2 +-3\n", 5, "vertex: malformed number '+-3'"},
        {tri + "v 1 2 0x10\n", 5, "vertex: malformed number '0x10'"},
        {tri + "v nan 0 0\n", 5, "vertex: the number 'nan' is not a finite single-precision number"},
        {tri + "v 0 -inf 0\n", 5, "vertex: the number '-inf' is not a finite single-precision number"},
        {tri + "v 1e39 0 0\n", 5, "vertex: the number '1e39' is not a finite single-precision number"},
        {tri + "v 1e400 0 0\n", 5, "vertex: the number '1e400' is out of range"},
        {tri + "vt 0.5 q\n", 5, "texture vertex: malformed number 'q'"},
        {tri + "vt # none\n", 5, "a texture vertex needs at least a u coordinate"},
        {tri + "s on\n", 5, "malformed smoothing group 'on' (a number or 'off')"},
        {tri + "s -1\n", 5, "malformed smoothing group '-1' (a number or 'off')"},
        {tri + "s\n", 5, "a smoothing group needs a number or 'off'"},
        {tri + "usemtl \t \n", 5, "usemtl needs a material name"},
        {tri + "f 2 3 -3\n", 5, "the face uses vertex 2 twice"},
        {tri + "# ok\r\n# \x1B\n", 6, "not an OBJ text file (it holds the byte 0x1B)"},
        {tri + "# ok\r# ok\r\r\n\x7F", 8, "not an OBJ text file (it holds the byte 0x7F)"},
        {"", 0, "no faces: the file is empty"},
        {"\xEF\xBB\xBF", 0, "no faces: the file is empty"},
        {"\n", 0, "no faces: the file has no 'f' line"},
        {tri, 0, "no faces: the file has no 'f' line"},
    };
    GoldenDir dir;
    const std::string in = dir / "bad.obj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file name is rewritten for each case. Binary writing keeps the exact bytes,
        // including a lone CR or a byte-order mark.
        WriteBytes(in, c.text);
        try {
            // Only MeshFileError is caught. A case that reads without error is reported as a
            // failure, and any other exception ends the test.
            kvhost::ReadObj(in);
            ADD_FAILURE() << "no error";
        } catch (const kvhost::MeshFileError& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.message, c.message);
        }
    }
}

TEST(ObjRewriteGolden, CoordinatesReadAsTheNearestFloatOfTheNearestDouble) {
    // Plain decimals of every length up to 17 digits (the reader has a fast path for the short
    // ones), halfway and near-halfway cases, and other forms, each against from_chars, as vertex
    // coordinates (up to their bound) and as texture coordinates (up to the largest float).
    std::vector<std::string> numbers = {"0.1", "-0", "-0.0", "16777217", "0.30000001192092896", "1.00000005960464477",
                                        "3.4028235e38", "1e18", "-1e18", "1e-45", "123456789012345",
                                        "1234567890123456", "0.000001", "-999999999999999", "7.", ".5", "1e5", "+2.5",
                                        "00012.50"};
    // Random numbers have 1 to 17 digits, with a point before digit `point`. A point at 0 or at
    // the end is left out, so digits = 3, point = 1 gives a form like "4.27". About half are
    // negative.
    std::mt19937_64 rng(13);
    for (int k = 0; k < 400; ++k) {
        const int digits = 1 + static_cast<int>(rng() % 17), point = static_cast<int>(rng() % (digits + 1));
        std::string s = rng() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) s += '.';
            s += static_cast<char>('0' + rng() % 10);
        }
        numbers.push_back(s);
    }
    std::vector<double> exact, vertex;
    std::string text;
    for (const std::string& n : numbers) {
        std::string_view body = n;
        // from_chars does not accept a leading plus, so it is stripped for the reference value
        // while the file keeps the original text.
        if (body[0] == '+') body.remove_prefix(1);
        double d = 0.0;
        std::from_chars(body.data(), body.data() + body.size(), d);
        exact.push_back(d);
        text += "vt " + n + " " + n + "\n";
        // Values beyond the vertex bound are written only as vt lines. vertex keeps the reference
        // values of the v lines in file order, so index i matches the i-th v line.
        if (std::fabs(d) > kvhost::kMaxObjCoordinate) continue;
        vertex.push_back(d);
        text += "v " + n + " " + n + " 0\n";
    }
    // The face gives the file the 'f' line the reader requires; its three indices refer to the
    // first three v lines.
    text += "f 1 2 3\n";
    GoldenDir dir;
    WriteBytes(dir / "n.obj", text);
    const kvhost::ObjDocument doc = kvhost::ReadObj(dir / "n.obj");
    ASSERT_EQ(doc.mesh.VNum(), static_cast<int>(vertex.size()));
    ASSERT_EQ(doc.mesh.M(1)->VNum(), static_cast<int>(numbers.size()) + 1);  // and the face's blank (0, 0)
    // Comparing bit patterns requires exactly the float obtained by rounding the nearest double,
    // and tells -0 apart from 0.
    for (std::size_t i = 0; i < vertex.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.mesh.P(static_cast<int>(i)).x),
                  std::bit_cast<std::uint32_t>(static_cast<float>(vertex[i])))
            << vertex[i];
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.mesh.M(1)->v[i].x),
                  std::bit_cast<std::uint32_t>(static_cast<float>(exact[i])))
            << numbers[i];
}

TEST(ObjRewriteGolden, UnusualButValidLinesReadLikeUsualOnes) {
    // Lines the reader's quick pass leaves to the full reading, each next to its usual form.
    const std::string text =
        "v 1. .5 -0\n"                 // numbers without digits on one side of the point
        "v 1e2\t2E-1 +3 extra words\n"  // exponents, a plus sign, words after the coordinates
        "v 0.5 0.25 0 # a comment\n"
        "v 1234567890123456 -0.1000000000000000055 7\n"  // more digits than the quick pass reads
        "vt 0.5\t0.25 # c\n"
        "vt 1e-1\n"
        "vt .5 0.75 0.125 9\n"
        "f 01 002 3\n"                 // leading zeros
        "f -1/-1 -2/-2 -3/-3\n"        // relative indices
        "f 1/1 3/2 4/3#\n"             // a comment right after the last corner is part of its token
        ;
    GoldenDir dir;
    WriteBytes(dir / "odd.obj", text);
    try {
        kvhost::ReadObj(dir / "odd.obj");
        ADD_FAILURE() << "no error";
    } catch (const kvhost::MeshFileError& e) {
        EXPECT_EQ(e.line, 10);
        EXPECT_EQ(e.message, "malformed texture vertex index '3#'");
    }
    // Cutting the text just before the last face line leaves nine lines, and all of them must
    // read.
    WriteBytes(dir / "odd.obj", text.substr(0, text.rfind("f 1/1")));
    const kvhost::ObjDocument doc = kvhost::ReadObj(dir / "odd.obj");
    ASSERT_EQ(doc.mesh.VNum(), 4);
    // "1." and ".5" read as 1 and 0.5. In the next vertex, "extra words" after three coordinates
    // are ignored.
    EXPECT_EQ(doc.mesh.P(0), Point3(1.0f, 0.5f, -0.0f));
    EXPECT_EQ(doc.mesh.P(1), Point3(100.0f, 0.2f, 3.0f));
    EXPECT_EQ(doc.mesh.P(2), Point3(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(doc.mesh.P(3), Point3(1234567890123456.0f, -0.1f, 7.0f));
    ASSERT_EQ(doc.mesh.FNum(), 2);
    EXPECT_EQ(doc.mesh.f[0].vtx, (std::vector<int>{0, 1, 2}));
    // Relative indices count back from the four vertices read so far: -1 is vertex 3, -2 is vertex
    // 2 and -3 is vertex 1, giving {3, 2, 1}.
    EXPECT_EQ(doc.mesh.f[1].vtx, (std::vector<int>{3, 2, 1}));
    const MNMap& map = doc.mesh.m[1];
    ASSERT_EQ(map.VNum(), 4);  // three vt lines and the (0, 0, 0) of the face without them
    EXPECT_EQ(map.v[0], UVVert(0.5f, 0.25f, 0.0f));
    // "vt 1e-1" gives only u, so its other coordinates are 0. In the next line the fourth value 9
    // is not kept.
    EXPECT_EQ(map.v[1], UVVert(0.1f, 0.0f, 0.0f));
    EXPECT_EQ(map.v[2], UVVert(0.5f, 0.75f, 0.125f));
    // The first face has no texture vertices, so all its corners use index 3, which comes after
    // the three vt lines. The second face's -1, -2, -3 resolve against those three to 2, 1, 0.
    EXPECT_EQ(map.f[0].tv, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(map.f[1].tv, (std::vector<int>{2, 1, 0}));
}
