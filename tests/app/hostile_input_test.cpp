// The kelvane command on input that is not what it claims and on outputs that would harm what they
// replace: every refusal names the file, line and fault and leaves every output path (and IN) as
// it was; the runs that succeed say what they skipped.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two quads sharing the edge between vertices 2 and 3: six vertices, two faces and 4 + 4 - 1 = 7
// distinct edges, the counts the range messages below quote.
const std::string kQuads = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 4 0 0\nv 4 1 0\nf 1 2 3 4\nf 2 5 6 3\n";

// Little-endian: the low byte comes first, so U32(1) gives the bytes 01 00 00 00.
std::string U32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

// Each test starts with in.obj holding kQuads, and cases name their files through placeholders
// that Expand turns into paths in the test's directory.
class HostileInput : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The base SetUp runs first, and only then is in.obj written.
        Write("in.obj", kQuads);
    }
    // Replaces {IN}, {OUT}, {REP}, {SCN} and {DIR} by their paths.
    std::string Expand(std::string s) const {
        // {DIR} expands to Path(""), which cases put in front of bare names such as empty.obj.
        const std::pair<const char*, std::string> names[] = {
            {"{IN}", Path("in.obj")}, {"{OUT}", Path("out.obj")}, {"{REP}", Path("r.json")},
            {"{SCN}", Path("s.kvs")}, {"{DIR}", Path("")}};
        // The search restarts from the beginning after each replacement, so every occurrence of a
        // key is replaced.
        for (const auto& [key, value] : names)
            for (auto at = s.find(key); at != std::string::npos; at = s.find(key))
                s.replace(at, std::string(key).size(), value);
        return s;
    }
};

TEST_F(HostileInput, RefusalsNameTheFaultAndLeaveEveryPathAsItWas) {
    // Inputs that are no mesh.
    Write("empty.obj", "");
    Write("scene.obj", std::string("KELVANE-SCENE\0", 14) + U32(1) + U32(0) + U32(0));
    // 100 << 20 = 104857600 bytes of 'x' with no newline: one token and no 'f' line.
    Write("token.obj", std::string(100u << 20, 'x'));
    // The face repeats vertex 1; the message counts vertices from 1, as the file does.
    Write("twice.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 1\n");
    Write("crlf_bad.obj", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 9\r\n");
    // A scene file whose Width is not a number: one value, no modifier data.
    Write("nan.kvs", std::string("KELVANE-SCENE\0", 14) + U32(1) + U32(1) + std::string("\0\0\0", 3) +
                         U32(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())) + U32(0));
    // A JSON file that one case reads as --scene and also names as --report.
    Write("other.json", "{}");
    // A single triangle, so a selected face 5 is out of range against "it has 1 face".
    Write("one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The link points at s.kvs before s.kvs exists; a case that saves the scene to s.kvs while
    // reporting to the link must see both as the same file.
    fs::create_symlink(Path("s.kvs"), Path("s-link.kvs"));
    // A second name for in.obj, so comparing paths by text alone would not find the clash.
    fs::create_hard_link(Path("in.obj"), Path("in-hard.obj"));
    // Material libraries that are no text: one with a NUL, one past 64 MiB (sparse).
    Write("nul.mtl", std::string("newmtl m\nKd 1 1 1\nmap_Kd a\0.png\n", 32));
    Write("nul.obj", "mtllib nul.mtl\nusemtl m\n" + kQuads);
    Write("huge.mtl", "newmtl m\n");
    // std::uintmax_t(3) << 30 = 3221225472 bytes, over the 67108864-byte limit that the expected
    // message names.
    fs::resize_file(Path("huge.mtl"), std::uintmax_t(3) << 30);
    Write("huge.obj", "mtllib huge.mtl\n" + kQuads);
    const std::string png = std::string(KELVANE_SOURCE_DIR) + "/examples/checker_256x128.png";

    struct Case {
        const char* name;
        std::string args;  // after "map"
        int status;
        // Each piece is expanded and must appear somewhere in standard error, in any order.
        std::vector<std::string> says;  // pieces of the one-line message
    };
    // Most cases name all three outputs, so each refusal is checked against the output, the report
    // and the saved scene together.
    const std::string outputs = " -o {OUT} --report {REP} --save-scene {SCN}";
    // Here status 2 goes with faults in the arguments themselves and status 1 with faults found
    // while reading files, mapping or writing.
    const Case cases[] = {
        {"empty file", "{DIR}empty.obj" + outputs, 1, {"{DIR}empty.obj: no faces: the file is empty"}},
        {"an image", png + outputs, 1, {png + ":2: not an OBJ text file (it holds the byte 0x1A)"}},
        {"a scene file", "{DIR}scene.obj" + outputs, 1,
         {"{DIR}scene.obj:1: not an OBJ text file (it holds the byte 0x00)"}},
        {"one 100 MB token", "{DIR}token.obj" + outputs, 1, {"{DIR}token.obj: no faces: the file has no 'f' line"}},
        {"endless zero bytes", "/dev/zero" + outputs, 1, {"/dev/zero:1: not an OBJ text file"}},
        {"a material library holding a NUL", "{DIR}nul.obj" + outputs, 1,
         {"{DIR}nul.mtl:3: not an MTL text file (it holds the byte 0x00)"}},
        {"a material library of 3 GiB", "{DIR}huge.obj" + outputs, 1,
         {"{DIR}huge.mtl: the file is too large (more than 67108864 bytes, the most an MTL file may have here)"}},
        {"vertex twice, in the file's numbering", "{DIR}twice.obj" + outputs, 1,
         {"{DIR}twice.obj:4: the face uses vertex 1 twice"}},
        {"index out of range on a CRLF line", "{DIR}crlf_bad.obj" + outputs, 1,
         {"{DIR}crlf_bad.obj:4: vertex index 9 is out of range (3 vertices defined before this line)"}},
        {"nothing selected at face level", "{IN}" + outputs + " --level face", 1,
         {"nothing was mapped: no face is selected at face level"}},
        {"nothing selected at edge level", "{IN}" + outputs + " --level edge --select-edges 1", 1,
         {"nothing was mapped: no face is selected at edge level"}},
        {"a scene value that is not finite", "{IN}" + outputs + " --scene {DIR}nan.kvs", 1,
         {"{DIR}nan.kvs: parameter 0 \"Width\": the value nan is not a finite number"}},
        {"below the smallest float, 0 outside the range", "{IN}" + outputs + " --set Width=1e-45", 2,
         {"--set \"Width=1e-45\": too small for a float (nonzero values start at 1.17549435e-38); the range is "
          "0.0001 to 1e+07"}},
        {"below the smallest float, 0 in the range", "{IN}" + outputs + " --set Angle=-2e-39", 2,
         {"--set \"Angle=-2e-39\": too small for a float", "; the range is -1e+07 to 1e+07"}},
        {"a whole number beyond int, with a range", "{IN}" + outputs + " --set MapCh=99999999999", 2,
         {"--set \"MapCh=99999999999\": outside the range 1 to 99"}},
        {"trailing text", "{IN}" + outputs + " --set \"Width=3 \"", 2,
         {"--set \"Width=3 \": trailing text \" \" after the number"}},
        {"trailing text after a whole number", "{IN}" + outputs + " --set MapCh=2x", 2,
         {"--set \"MapCh=2x\": trailing text \"x\" after the number"}},
        {"beyond the largest float", "{IN}" + outputs + " --set Width=1e39", 2,
         {"--set \"Width=1e39\": too large for a float; the range is 0.0001 to 1e+07"}},
        {"a face selection outside a one-face mesh", "{DIR}one.obj" + outputs + " --level face --select-faces 0,5", 2,
         {"--select-faces 5: face 5 is not in the mesh (it has 1 face, numbered from 0)"}},
        {"an edge selection outside the mesh", "{IN}" + outputs + " --level edge --select-edges 7", 2,
         {"--select-edges 7: edge 7 is not in the mesh (it has 7 edges, numbered from 0)"}},
        {"a vertex selection outside the mesh", "{IN}" + outputs + " --level vertex --select-verts 6", 2,
         {"--select-verts 6: vertex 6 is not in the mesh (it has 6 vertices, numbered from 0)"}},
        {"get-uv from a face outside the mesh", "{IN}" + outputs + " --get-uv-from-face 2", 2,
         {"--get-uv-from-face 2: face 2 is not in the mesh (it has 2 faces, numbered from 0)"}},
        {"not a number", "{IN}" + outputs + " --set Width=nan", 2, {"--set \"Width=nan\": not a finite number"}},
        {"report over the input", "{IN} -o {OUT} --report {IN}", 2,
         {"--report {IN}: the same file as the input {IN}"}},
        {"report over the output", "{IN} -o {OUT} --report {OUT}", 2, {"-o {OUT}: the same file as --report {OUT}"}},
        {"report over the input by a hard link", "{IN} -o {OUT} --report {DIR}in-hard.obj", 2,
         {"--report {DIR}in-hard.obj: the same file as the input {IN}"}},
        {"scene over the output", "{IN}" + outputs.substr(0, outputs.find(" --save-scene")) + " --save-scene {OUT}", 2,
         {"-o {OUT}: the same file as --save-scene {OUT}"}},
        {"report over the saved scene by a symlink", "{IN} -o {OUT} --save-scene {SCN} --report {DIR}s-link.kvs", 2,
         {"--report {DIR}s-link.kvs: the same file as --save-scene {SCN}"}},
        {"report over the scene read", "{IN} -o {OUT} --scene {DIR}other.json --report {DIR}other.json", 2,
         {"--report {DIR}other.json: the same file as --scene"}},
        {"report that cannot be written, OUT = IN", "{IN} -o {IN} --save-scene {SCN} --report {DIR}no/such/dir/r.json",
         1, {"{DIR}no/such/dir/r.json: cannot create a temporary file beside it"}},
        {"forced edge without get-uv", "{IN}" + outputs + " --forced-edge 1", 2,
         {"--forced-edge 1: it orients the face of --get-uv-from-face, which is not given"}},
        {"unknown option", "{IN}" + outputs + " --colour 3", 2, {"kelvane: ", "--colour", "(see kelvane --help)"}},
        {"a 100 KB parameter name is cut", "{IN}" + outputs + " --set " + std::string(100000, 'N') + "=1", 2,
         {"--set \"" + std::string(40, 'N') + "...=1\": no parameter is named \"" + std::string(40, 'N') + "...\""}},
        {"a long value is cut", "{IN}" + outputs + " --set Width=" + std::string(100000, '7') + "x", 2,
         {"--set \"Width=" + std::string(40, '7') + "...\": "}},
        {"a long index list is cut", "{IN}" + outputs + " --pick-edge 1," + std::string(100000, 'x'), 2,
         {"--pick-edge 1," + std::string(38, 'x') + "...: \"" + std::string(40, 'x') + "...\" is not an index"}},
        {"a path longer than any file name is cut", "{IN}" + outputs + " --scene " + std::string(5000, 'q'), 1,
         {"kelvane: " + std::string(40, 'q') + "...: cannot open"}},
        {"a plug-in path longer than any file name is cut", "{IN}" + outputs + " --plugin " + std::string(5000, 'q'), 1,
         {"kelvane: " + std::string(40, 'q') + "...: cannot load the plug-in: " + std::string(40, 'q') + "...: "}},
        {"a long chain operation is cut", "{IN}" + outputs + " --chain-op \"" + std::string(100000, 'z') + "\"", 2,
         {"--chain-op \"" + std::string(40, 'z') + "...\": unknown operation"}},
        {"missing output", "{IN}", 2, {"kelvane: --output is required"}},
    };
    // Each case runs twice: once with no outputs present, and once with each output already
    // holding "keep NAME".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool existing : {false, true}) {
            for (const char* name : {"out.obj", "r.json", "s.kvs"}) {
                fs::remove(Path(name));
                // Each placeholder holds its own name, so a swapped or overwritten output shows up
                // in the check below.
                if (existing) Write(name, std::string("keep ") + name);
            }
            const kvtest::CommandRun r = Kelvane("map " + Expand(c.args));
            EXPECT_EQ(r.status, c.status) << r.err;
            // Even when a piece lacks the prefix, the whole message must begin with "kelvane: ".
            EXPECT_EQ(r.err.rfind("kelvane: ", 0), 0u) << r.err;
            // Exactly one newline: the message is one line, ending in a newline.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);  // one line
            // The cases that echo 100000-byte arguments show 40 bytes and "...", which keeps the
            // message under this size.
            EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);  // echoed text is cut
            for (const std::string& piece : c.says)
                EXPECT_NE(r.err.find(Expand(piece)), std::string::npos) << r.err.substr(0, 300);
            // A refused run creates no output that was absent and leaves unchanged any output that
            // was present.
            for (const char* name : {"out.obj", "r.json", "s.kvs"}) {
                EXPECT_EQ(fs::exists(Path(name)), existing) << name;
                if (existing) { EXPECT_EQ(Read(name), std::string("keep ") + name); }
            }
            // Inputs are unchanged too; this matters most where -o names in.obj itself and the
            // report cannot be created.
            EXPECT_EQ(Read("in.obj"), kQuads);
            // 14 header bytes + 4 + 4 + 3 + 4 + 4 = 33, the size nan.kvs was written with.
            EXPECT_EQ(Read("nan.kvs").size(), 33u);
            // The link must still be a link, so nothing was written through it or put in its
            // place.
            EXPECT_TRUE(fs::is_symlink(Path("s-link.kvs")));
            // other.json was both --scene and --report in one case and must still read "{}".
            EXPECT_EQ(Read("other.json"), "{}");
        }
    }
    // No temporary file is left behind anywhere.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// These runs exit 0, but their warnings must name what was dropped, and the mapping still writes
// its output.
TEST_F(HostileInput, RunsThatSucceedSayWhatTheySkipped) {
    // A material name of 1 << 20 = 1048576 'm' bytes; the warning cuts it and gives the full
    // length in bytes.
    Write("long_name.obj", "usemtl " + std::string(1u << 20, 'm') + "\n" + kQuads);
    // Three quads in a row over a 4 by 2 grid of vertices, the mesh the chain cases run on.
    Write("row.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 1 0\n"
                     "f 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\n");
    // One texture coordinate shared by all three corners; with nothing selected, the output keeps
    // it.
    Write("with_vt.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nf 1/1 2/1 3/1\n");
    struct Case {
        const char* name;
        std::string args;
        // Pieces may come from either stream, since the "wrote" line goes to standard output.
        std::vector<std::string> says;  // pieces of the standard error and output
    };
    const Case cases[] = {
        {"picks outside the mesh", "{IN} -o {OUT} --pick-edge 1,99 --pick-face 7",
         {"warning: --pick-edge 99: edge 99 is not in the mesh (it has 7 edges, numbered from 0); the evaluation "
          "skips it",
          "warning: --pick-face 7: face 7 is not in the mesh (it has 2 faces, numbered from 0)",
          "wrote {OUT}: 2 faces"}},
        {"a long material name is shortened", "{DIR}long_name.obj -o {OUT}",
         {"material 'mmmmmmmmmm", "... (1048576 bytes)' is not defined"}},
        {"activate a chain that is not there",
         "{DIR}row.obj -o {OUT} --set \"Chain on=1\" --chain 0,1 --chain-op \"activate 99\"",
         {"warning: --chain-op \"activate 99\": there is no chain 99 (chains are numbered 0 to 0)"}},
        {"cut where no chain runs", "{DIR}row.obj -o {OUT} --set \"Chain on=1\" --chain 0,1 --chain-op \"cut 99,100\"",
         {"warning: --chain-op \"cut 99,100\": found nothing to act on"}},
        {"an operation without chains", "{DIR}row.obj -o {OUT} --set \"Chain on=1\" --chain-op grow",
         {"warning: --chain-op \"grow\": there is no chain to act on"}},
        {"chains while Chain on is off", "{DIR}row.obj -o {OUT} --chain 0,1,2 --chain-op reverse",
         {"warning: \"Chain on\" is off: the chains are kept but not laid out"}},
        {"a forced edge that is not the face's", "{DIR}row.obj -o {OUT} --get-uv-from-face 0 --forced-edge 9",
         {"warning: --forced-edge 9: not an edge of face 0 (its edges are 0,1,2,3)"}},
        {"nothing selected, the coordinates stay", "{DIR}with_vt.obj -o {OUT} --level face",
         {"warning: nothing was mapped: no face is selected at face level; {OUT} keeps the coordinates",
          "wrote {OUT}: 1 face,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvtest::CommandRun r = Kelvane("map " + Expand(c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& piece : c.says)
            EXPECT_NE((r.err + r.out).find(Expand(piece)), std::string::npos) << r.err << r.out;
        // Warnings that echo long input are cut, just as refusals are.
        EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 300);
    }
}

// A file with a UTF-8 byte-order mark and CR-only line ends is mapped onto itself, and it keeps
// both.
TEST_F(HostileInput, LineEndsAndMarkSurviveTheCommand) {
    // CR alone and a byte-order mark: the vertices are read as written, the lines keep their ends.
    Write("cr.obj", "\xEF\xBB\xBFv 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r");
    // -o names the input itself, which map accepts when no report or scene output clashes with it.
    const kvtest::CommandRun r = Kelvane("map " + Path("cr.obj") + " -o " + Path("cr.obj"));
    ASSERT_EQ(r.status, 0) << r.err;
    // One face, and texture coordinates taken from channel 1.
    EXPECT_EQ(r.out, "wrote " + Path("cr.obj") + ": 1 face, texture coordinates from channel 1\n");
    const std::string out = Read("cr.obj");
    // The mark stays first, the vertices stay as written, and the new vt lines follow them, ending
    // in CR like every other line.
    EXPECT_EQ(out.rfind("\xEF\xBB\xBFv 0 0 0\rv 1 0 0\rv 0 1 0\rvt ", 0), 0u) << out;
    // "f 1/1 2/2 3/3\r" is 14 bytes: the face now points each corner at its own texture
    // coordinate.
    EXPECT_EQ(out.substr(out.size() - 14), "f 1/1 2/2 3/3\r") << out;
    // No LF was added anywhere in the file.
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

// Writing -o through a symlink replaces the target's contents, while the link stays a link and the
// target keeps its mode.
TEST_F(HostileInput, ReplacedOutputsKeepTheirModeAndLinks) {
    Write("target.obj", "old");
    // 0640 differs from the mode a newly created file would usually get, so a new file put in the
    // target's place would show up here.
    ASSERT_EQ(::chmod(Path("target.obj").c_str(), 0640), 0);
    // The link's target is relative and resolves beside the link, to target.obj in the same
    // directory.
    fs::create_symlink("target.obj", Path("link.obj"));
    const kvtest::CommandRun r =
        Kelvane("map " + Path("in.obj") + " -o " + Path("link.obj") + " --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Path("link.obj")));
    // The target now holds the mapped mesh, since "old" had no vt lines.
    EXPECT_NE(Read("target.obj").find("vt "), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(Path("target.obj").c_str(), &st), 0);
    // 07777 keeps the permission bits, including setuid, setgid and sticky, and drops the
    // file-type bits from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
