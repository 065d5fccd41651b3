// The kelvane command end to end: a run on a small mesh, its report and requests, the listings,
// and the bad-input table (message, exit status, output untouched).
#include "support/CommandTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

namespace {

namespace fs = std::filesystem;

using CliRun = kvtest::CommandRun;

// Concatenates n copies of s; n of 0 or less gives an empty string. The echo-truncation cases use
// it to build over-long arguments.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Four bytes of v, least significant first, so U32(1) is 01 00 00 00; the scene files below are
// assembled from these little-endian fields.
std::string U32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

// Copies the float's bit pattern into an integer with memcpy and writes it as four little-endian
// bytes, so a scene can hold a size such as 1.2e-38 exactly.
std::string F32(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return U32(bits);
}

// Each test works in the folder CommandTest gives it (Path, Write, Read) and runs the command
// through Kelvane, which returns the status, standard output and standard error.
class CliTest : public kvtest::CommandTest {
protected:
    // Every test starts with in.obj: vertices 1 to 4 make a 2 by 1 quad and vertices 2, 5, 6, 3 a
    // second one to its right, so the faces share the edge from (2,0) to (2,1).
    void SetUp() override {
        CommandTest::SetUp();
        // Two quads sharing an edge, with a material whose image is missing.
        Write("in.obj", "# two quads\nmtllib in.mtl\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 4 0 0\nv 4 1 0\n"
                        "usemtl a\nf 1 2 3 4\nf 2 5 6 3\n");
        // The material names an image file that is never written, so a run loads the material but
        // warns that the image cannot be found.
        Write("in.mtl", "newmtl a\nmap_Kd missing.png\n");
    }
};

// One run sets two parameters, asks for a fit-width request and writes a report, checking that the
// request runs after the --set values and overwrites Width.
TEST_F(CliTest, MapsAndWritesReportAfterRequests) {
    const CliRun r = Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") +
                          " --set Width=4 --set \"Weld treshold=0.5\" --request fit-width --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The image named by in.mtl is the only cause of a warning here; the run still exits with 0.
    EXPECT_NE(r.err.find("warning"), std::string::npos);  // the missing image
    const std::string out = Read("out.obj");
    // The header comment and the mtllib line of the input survive into the output, in their order.
    EXPECT_NE(out.find("# two quads\nmtllib in.mtl\n"), std::string::npos);
    EXPECT_NE(out.find("vt "), std::string::npos);
    // Faces are rewritten with a texture coordinate index after each vertex index, as in "f 1/1".
    EXPECT_NE(out.find("f 1/"), std::string::npos);

    const auto report = nlohmann::json::parse(Read("r.json"));
    // Every parameter of the block appears by name in the report, whether or not it was set.
    EXPECT_EQ(report["parameters"].size(), 48u);
    EXPECT_EQ(report["parameters"]["Weld treshold"], 0.5);
    // The width request took the face's extent along its edge: 2.
    EXPECT_EQ(report["parameters"]["Width"], 2.0);
    // One frame per mapped face: both quads are mapped at object level.
    EXPECT_EQ(report["frames"].size(), 2u);
    // Two quads of four edges each share one edge: 4 + 4 - 1 = 7.
    EXPECT_EQ(report["edges"].size(), 7u);
    // Edge 1 is listed with both faces; its second face, f2, is face 1.
    EXPECT_EQ(report["edges"][1]["f2"], 1);  // the shared edge
}

// The image aspect is read from the image of the first mapped face's material, and the height then
// follows from width and aspect.
TEST_F(CliTest, ImageAspectComesFromTheLeadingFacesMaterialImage) {
    // The example cylinder: its sides use a material whose map_Kd image is 256 x 128.
    const std::string in = std::string(KELVANE_SOURCE_DIR) + "/examples/cylinder_caps.obj";
    const CliRun r = Kelvane("map " + in + " -o " + Path("out.obj") + " --set Width=4 --request image-aspect --report " +
                             Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The request found an image, so no warning names it.
    EXPECT_EQ(r.err.find("--request image-aspect"), std::string::npos) << r.err;
    const auto report = nlohmann::json::parse(Read("r.json"));
    // 256 / 128 gives kProp 2, and with Width 4 the Height becomes 4 / 2 = 2.
    EXPECT_EQ(report["parameters"]["kProp"], 2.0);
    EXPECT_EQ(report["parameters"]["Height"], 2.0);
}

// Each case runs map with an option that may have no effect, checks that a warning names it
// exactly when it has none, and checks a parameter against the value expected after the run.
TEST_F(CliTest, OptionsThatDoNothingAreWarnedAbout) {
    // A triangle whose coordinates are half its size on channel 1: Get UV reads Width 2 from it.
    Write("tri_vt.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 0.5 0\nvt 0 0.5\nf 1/1 2/2 3/3\n");
    // Two quads of two materials, one with an image (256 x 128); which one face 0 has is swapped.
    const std::string png = std::string(KELVANE_SOURCE_DIR) + "/examples/checker_256x128.png";
    // The img material names the example image by absolute path, so the run finds it from the
    // test's folder.
    Write("mixed.mtl", "newmtl plain\nKd 1 1 1\nnewmtl img\nmap_Kd " + png + "\n");
    const std::string quads = "mtllib mixed.mtl\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 4 0 0\nv 4 1 0\n";
    Write("plain_first.obj", quads + "usemtl plain\nf 1 2 3 4\nusemtl img\nf 2 5 6 3\n");
    Write("image_first.obj", quads + "usemtl img\nf 1 2 3 4\nusemtl plain\nf 2 5 6 3\n");
    // One case: its arguments, the expected warning text, the option it should name, and a
    // parameter with its expected value after the run.
    struct Case {
        const char* name;
        std::string args;     // after "map IN -o OUT --report R"
        std::string warning;  // the warning, or "" for none about the option
        const char* option;   // the option a warning names
        const char* param;    // a parameter, and the value the run leaves in it
        double value;
    };
    // Width 10 and kProp 1 in the table are the values expected when the option changes nothing;
    // Width 2 comes from tri_vt.obj, whose unit edges span 0.5 in texture space, so Width is 1 /
    // 0.5 = 2.
    const std::string in = Path("in.obj");
    const Case cases[] = {
        {"a face selection at object level by default", in + " --select-faces 0",
         "--select-faces: at object level (--level object, the default) every face is mapped, so the face selection "
         "does nothing",
         "--select-faces", "Width", 10.0},
        {"a face selection at object level", in + " --level object --select-faces 1",
         "--select-faces: at object level", "--select-faces", "Width", 10.0},
        {"a face selection at face level", in + " --level face --select-faces 1", "", "--select-faces", "Width", 10.0},
        {"get-uv from a face with no coordinates", in + " --get-uv-from-face 0",
         "--get-uv-from-face 0: the face has no texture coordinates on channel 1 (MapCh), so nothing is read",
         "--get-uv-from-face", "Width", 10.0},
        {"get-uv from a face with coordinates", Path("tri_vt.obj") + " --get-uv-from-face 0", "", "--get-uv-from-face",
         "Width", 2.0},
        {"get-uv from a channel the face has no coordinates on",
         Path("tri_vt.obj") + " --set MapCh=2 --get-uv-from-face 0",
         "--get-uv-from-face 0: the face has no texture coordinates on channel 2", "--get-uv-from-face", "Width", 10.0},
        {"image aspect, no image anywhere", in + " --request image-aspect",
         "--request image-aspect: no face's material has an image, so the request reads no image aspect", "--request",
         "kProp", 1.0},
        {"image aspect, the leading face's material has none", Path("plain_first.obj") + " --request image-aspect",
         "--request image-aspect: the material of face 0 (the first face mapped, whose image the request reads) has "
         "no image",
         "--request", "kProp", 1.0},
        {"image aspect from the leading face's image", Path("image_first.obj") + " --request image-aspect", "",
         "--request", "kProp", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case adds the same output and report paths, so each run overwrites the r.json of
        // the case before.
        const CliRun r = Kelvane("map " + c.args + " -o " + Path("out.obj") + " --report " + Path("r.json"));
        ASSERT_EQ(r.status, 0) << r.err;
        // Any warning about the option starts with this prefix, so its absence shows that no
        // warning named it.
        const std::string marker = std::string("kelvane: warning: ") + c.option;
        // An empty warning means none may name the option; otherwise the full expected text must
        // follow the prefix.
        if (c.warning.empty()) EXPECT_EQ(r.err.find(marker), std::string::npos) << r.err;
        else EXPECT_NE(r.err.find("kelvane: warning: " + c.warning), std::string::npos) << r.err;
        // The warning is true: the option changed nothing that the run with it would otherwise change.
        EXPECT_EQ(nlohmann::json::parse(Read("r.json"))["parameters"][c.param], c.value) << r.err;
    }
}

// With Fit off, the size-from-fit request puts 10 into Width and Length, whatever --set gave them
// (3 and 2 here).
TEST_F(CliTest, SizeFromFitWithFitOffSetsTen) {
    const CliRun r = Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") +
                          " --set Width=3 --set Length=2 --request size-from-fit --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = nlohmann::json::parse(Read("r.json"));
    EXPECT_EQ(report["parameters"]["Width"], 10.0);
    EXPECT_EQ(report["parameters"]["Length"], 10.0);
}

// Reading and writing the same file works: the mapped mesh replaces the input.
TEST_F(CliTest, OutputMayBeTheInput) {
    const CliRun r = Kelvane("map " + Path("in.obj") + " -o " + Path("in.obj"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("in.obj").find("vt "), std::string::npos);
    // A second run on the now-mapped file, which already holds vt lines, succeeds as well.
    EXPECT_EQ(Kelvane("map " + Path("in.obj") + " -o " + Path("in.obj")).status, 0);
}

// The params listing gives all 48 parameters in JSON, with Width first and marked world; info
// reports the description and class name from the library and lists its action tables.
TEST_F(CliTest, ListsParametersAndLibrary) {
    CliRun r = Kelvane("params --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto params = nlohmann::json::parse(r.out);
    ASSERT_EQ(params.size(), 48u);
    EXPECT_EQ(params[0]["name"], "Width");
    EXPECT_EQ(params[0]["world"], true);
    r = Kelvane("info --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["description"], "Mapping poligons");
    EXPECT_EQ(info["class_name"], "Kelvane");
    // The one action table holds 5 actions.
    EXPECT_EQ(info["action_tables"][0]["actions"].size(), 5u);
}

// Chains given on the command line and the chain operations after them run in the order written,
// each on the chain list the one before left.
TEST_F(CliTest, ChainsFromTheCommandLineRunInOrder) {
    // Four quads in a row.
    Write("row.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 1 0\nv 4 1 0\n"
                     "f 1 2 7 6\nf 2 3 8 7\nf 3 4 9 8\nf 4 5 10 9\n");
    // --chain 0,1 draws a chain, extend 5 asks for five more steps though the row ends at face 3,
    // --chain 3,2 appends a second chain which becomes active, and activate 0 makes the first
    // active again.
    CliRun r = Kelvane("map " + Path("row.obj") + " -o " + Path("out.obj") +
                       " --set \"Chain on=1\" --chain 0,1 --chain-op \"extend 5\" --chain 3,2 --chain-op \"activate 0\""
                       " --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(Read("r.json"));
    ASSERT_EQ(report["chains"].size(), 2u);
    EXPECT_EQ(report["chains"][0]["active"], true);
    // Faces 0, 1, 2 and 3: the extension stopped at the last face of the row.
    EXPECT_EQ(report["chains"][0]["elements"].size(), 4u);  // extended to the end of the row
    EXPECT_EQ(report["chains"][1]["elements"][0]["face"], 3);
    EXPECT_EQ(report["chains"][0]["elements"][1]["edge"], 1);  // the edge faces 0 and 1 share

    // delete-all empties the list even though a chain was drawn before it.
    r = Kelvane("map " + Path("row.obj") + " -o " + Path("out.obj") +
                " --chain 0,1 --chain-op delete-all --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(nlohmann::json::parse(Read("r.json"))["chains"].empty());

    struct Case {
        std::string args, message;
    };
    // Each refused chain or chain-op must stop the run with status 2, a message naming the cause,
    // and no output file.
    const Case refused[] = {
        {"--chain 0,2", "face 2: the face shares no edge with the one before"},
        {"--chain 0,0", "face 0: the face repeats the one before"},
        {"--chain 1", "a chain needs at least two faces"},
        {"--chain 0,9", "face 9: the face is not in the mesh"},
        {"--chain-op \"extend\"", "extend needs a number"},
        {"--chain-op twist", "unknown operation"},
        {"--chain-op \"cut 1\"", "needs two faces"},
    };
    for (const Case& c : refused) {
        fs::remove(Path("out.obj"));
        r = Kelvane("map " + Path("row.obj") + " -o " + Path("out.obj") + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // out.obj was removed before the run, so its absence shows that nothing was written.
        EXPECT_FALSE(fs::exists(Path("out.obj")));
    }
}

// Bytes that are not valid UTF-8 in a parameter value: the report shows U+FFFD for them so that it
// parses as JSON, while scene files keep the bytes as given.
TEST_F(CliTest, TextThatIsNotUtf8IsReportedWithReplacementCharactersAndKeptInTheScene) {
    // 0xE9 starts a three-byte sequence that "0" breaks; 0xFF and 0xFE never occur in UTF-8.
    CliRun r = Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") + " --set \"Level=\xe9" "01\" --report " +
                       Path("r.json") + " --save-scene " + Path("s.scene"));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(Read("r.json")));  // the parser refuses invalid UTF-8
    // EF BF BD is U+FFFD in UTF-8; one of them replaces 0xE9, and the "01" after it is kept.
    EXPECT_EQ(report["parameters"]["Level"], "\xEF\xBF\xBD" "01");
    EXPECT_NE(Read("s.scene").find("\xe9" "01"), std::string::npos);  // the parameter keeps its bytes

    // A scene whose Level holds 0xFF 0xFE, read back and reported: one U+FFFD for each byte.
    r = Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") + " --set \"Level=\xff\xfe\" --save-scene " +
                Path("ff.scene"));
    // The first run only saves a scene holding 0xFF 0xFE.
    ASSERT_EQ(r.status, 0) << r.err;
    // The second run loads that scene, reports it and saves it again.
    r = Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") + " --scene " + Path("ff.scene") + " --report " +
                Path("r.json") + " --save-scene " + Path("again.scene"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NO_THROW(report = nlohmann::json::parse(Read("r.json")));
    EXPECT_EQ(report["parameters"]["Level"], "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Loading and saving again gives a byte-identical scene: the replacement happens only in the
    // report.
    EXPECT_EQ(Read("again.scene"), Read("ff.scene"));
}

// Option parsing: repeatable options before or after the input, "=" forms, value checks, and the
// exact standard error for each refusal.
TEST_F(CliTest, EachOptionTakesOneValueAndNumbersAreChecked) {
    // The input after repeatable options, and repeatable options after it.
    const std::string in = Path("in.obj"), out = " -o " + Path("out.obj");
    // --set is given on both sides of the input, and all three values reach the parameters.
    CliRun r = Kelvane("map --set Width=3 --set \"Weld treshold=0.5\" " + in + out + " --set Length=4 --report " +
                       Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(Read("r.json"));
    EXPECT_EQ(report["parameters"]["Width"], 3.0);
    EXPECT_EQ(report["parameters"]["Length"], 4.0);
    EXPECT_EQ(report["parameters"]["Weld treshold"], 0.5);
    // A --request before the input still runs: Width 2, as in the fit-width test above.
    r = Kelvane("map --request fit-width " + in + out + " --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Read("r.json"))["parameters"]["Width"], 2.0);
    // A chain and a chain-op before the input still produce one chain.
    r = Kelvane("map --chain 0,1 --chain-op reverse " + in + out + " --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Read("r.json"))["chains"].size(), 1u);
    // A value joined by "=" is the option's value.
    fs::remove(Path("out.obj"));
    // Every option here joins its value with "=", --set included, where the first "=" ends the
    // option name and the rest is NAME=VALUE.
    r = Kelvane("map " + in + " --output=" + Path("out.obj") + " --report=" + Path("x.json") +
                " --channel=1 --set=Width=2 --level=face --select-faces=1 --set UTile=1.1754943e-38");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("out.obj").find("vt "), std::string::npos);
    report = nlohmann::json::parse(Read("x.json"));
    // Width 2 came from --set=Width=2.
    EXPECT_EQ(report["parameters"]["Width"], 2.0);
    // A value that is the smallest normal float once a float is taken, as a spinner takes it.
    EXPECT_EQ(report["parameters"]["UTile"], double(std::numeric_limits<float>::min()));

    // One refused command line and the whole of standard error it must give.
    struct Case {
        std::string args;
        std::string message;  // the whole of standard error
    };
    const std::string map = "map " + in + out + " ";
    // In the truncation cases the echoed text stops at 40 bytes: "--level" (7 bytes) and 16
    // two-byte characters make 39, and a 17th would make 41; "1" and nine four-byte characters
    // make 37, and a tenth would make 41; the 0xFF bytes stop at exactly 40.
    const Case refused[] = {
        {map + "--channel x", "kelvane: --channel x: not a whole number\n"},
        {map + "--channel=2.5", "kelvane: --channel 2.5: not a whole number\n"},
        {map + "--channel \"\"", "kelvane: --channel : not a whole number\n"},
        {map + "--channel 99999999999", "kelvane: --channel 99999999999: expected 1 to 99\n"},
        {map + "--get-uv-from-face 1.5", "kelvane: --get-uv-from-face 1.5: not a whole number\n"},
        {map + "--get-uv-from-face -99999999999", "kelvane: --get-uv-from-face -99999999999: not a face index\n"},
        {map + "--get-uv-from-face 0 --forced-edge e1", "kelvane: --forced-edge e1: not a whole number\n"},
        {map + "--get-uv-from-face 0 --forced-edge 4294967296",
         "kelvane: --forced-edge 4294967296: not an edge index\n"},
        {map + "--channel", "kelvane: --channel: a value is missing (see kelvane --help)\n"},
        {map + "--channel 1 --channel 2", "kelvane: --channel: given more than once; it takes one value (see kelvane --help)\n"},
        {"map " + in + " --set Width=1 Height=2" + out,
         "kelvane: Height=2: unexpected argument (map takes one mesh) (see kelvane --help)\n"},
        {map + "--colour 3", "kelvane: --colour: unknown option (see kelvane --help)\n"},
        // An unknown option is named before a required option it may have been meant as.
        {"map " + in + " --outp " + Path("out.obj"), "kelvane: --outp: unknown option (see kelvane --help)\n"},
        {"map --outp " + Path("out.obj"), "kelvane: --outp: unknown option (see kelvane --help)\n"},
        {"map " + in, "kelvane: --output is required (see kelvane --help)\n"},
        {"map" + out, "kelvane: IN is required (see kelvane --help)\n"},
        {"session", "kelvane: SCRIPT is required (see kelvane --help)\n"},
        {"--plugin x.dlm", "kelvane: a command is required: map, params, info, session or edit (see kelvane --help)\n"},
        // Two outputs that name one file.
        {map + "--report " + Path("out.obj"),
         "kelvane: -o " + Path("out.obj") + ": the same file as --report " + Path("out.obj") + "\n"},
        {"frobnicate", "kelvane: frobnicate: unknown command: expected map, params, info, session or edit (see kelvane --help)\n"},
        {"session a.ks b.ks", "kelvane: b.ks: unexpected argument (session takes one script) (see kelvane --help)\n"},
        {"params --json=x", "kelvane: --json x: --json is a switch and takes no value (see kelvane --help)\n"},
        // An option is named as the user typed the use that is wrong.
        {map + "-o " + Path("b.obj"), "kelvane: -o: given more than once; it takes one value (see kelvane --help)\n"},
        {"map " + in + " --output " + Path("out.obj") + " -o" + Path("b.obj"),
         "kelvane: -o: given more than once; it takes one value (see kelvane --help)\n"},
        {map + "--output=" + Path("b.obj"),
         "kelvane: --output: given more than once; it takes one value (see kelvane --help)\n"},
        {"map " + in + " -o", "kelvane: -o: a value is missing (see kelvane --help)\n"},
        // An empty file name names no file, wherever it is given.
        {"map " + in + " -o \"\"", "kelvane: -o: the file name is empty\n"},
        {map + "--report \"\"", "kelvane: --report: the file name is empty\n"},
        {map + "--scene \"\"", "kelvane: --scene: the file name is empty\n"},
        {map + "--save-scene \"\"", "kelvane: --save-scene: the file name is empty\n"},
        {map + "--plugin \"\"", "kelvane: --plugin: the file name is empty\n"},
        {"--plugin \"\" params", "kelvane: --plugin: the file name is empty\n"},
        {"map \"\"" + out, "kelvane: map IN: the file name is empty\n"},
        {"map" + out + " -- \"\"", "kelvane: map IN: the file name is empty\n"},
        {"session \"\"", "kelvane: session SCRIPT: the file name is empty\n"},
        {"edit \"\"", "kelvane: edit MESH: the file name is empty\n"},
        {"edit --script \"\"", "kelvane: --script: the file name is empty\n"},
        {"edit --screenshot \"\"", "kelvane: --screenshot: the file name is empty\n"},
        {"edit --script -", "kelvane: --script -: the window reads its script from a file, not from standard input\n"},
        // "=" with nothing after it is an empty value; the next word is not taken (it is named
        // after the empty file name, or is an argument).
        {map + "--report= x.json", "kelvane: --report: the file name is empty\n"},
        {map + "--report=", "kelvane: --report: the file name is empty\n"},
        {map + "--report \"\"", "kelvane: --report: the file name is empty\n"},
        {"map " + in + " --output= o2.obj", "kelvane: --output: the file name is empty\n"},
        {map + "--scene= s.kvs", "kelvane: --scene: the file name is empty\n"},
        {map + "--save-scene=", "kelvane: --save-scene: the file name is empty\n"},
        {"--plugin= params", "kelvane: --plugin: the file name is empty\n"},
        {"info --plugin=", "kelvane: --plugin: the file name is empty\n"},
        {"session --plugin= s.ks", "kelvane: --plugin: the file name is empty\n"},
        {"edit --script= s.ks", "kelvane: --script: the file name is empty\n"},
        {"edit --screenshot= z.png", "kelvane: --screenshot: the file name is empty\n"},
        {map + "--channel= 1", "kelvane: 1: unexpected argument (map takes one mesh) (see kelvane --help)\n"},
        // Other options refuse an empty value with their own message.
        {map + "--channel=", "kelvane: --channel : not a whole number\n"},
        {map + "--set= --level face", "kelvane: --set : expected NAME=VALUE\n"},
        {map + "--level \"\"", "kelvane: --level : expected object, vertex, edge or face\n"},
        {map + "--pick-edge \"\"", "kelvane: --pick-edge : \"\" is not an index\n"},
        {map + "--pick-face=", "kelvane: --pick-face : \"\" is not an index\n"},
        {map + "--select-faces \"\"", "kelvane: --select-faces : \"\" is not an index\n"},
        {map + "--select-edges \"\"", "kelvane: --select-edges : \"\" is not an index\n"},
        {map + "--select-verts \"\"", "kelvane: --select-verts : \"\" is not an index\n"},
        {map + "--request \"\"", "kelvane: --request : expected image-aspect, fit-width, fit-height or size-from-fit\n"},
        {map + "--get-uv-from-face \"\"", "kelvane: --get-uv-from-face : not a whole number\n"},
#ifdef KELVANE_WINDOW
        {"edit --size \"\" --screenshot z.png", "kelvane: --size : expected WxH, 200 to 8192 pixels each\n"},
        {"edit --size= --screenshot z.png", "kelvane: --size : expected WxH, 200 to 8192 pixels each\n"},
#endif
        // After "--" every word is an argument, however it looks.
        {map + "-- --report", "kelvane: --report: unexpected argument (map takes one mesh) (see kelvane --help)\n"},
        {"params -- x", "kelvane: x: unexpected argument (params takes no arguments) (see kelvane --help)\n"},
        {"-- frobnicate",
         "kelvane: frobnicate: unknown command: expected map, params, info, session or edit (see kelvane --help)\n"},
        // Echoed text is cut at 40 bytes, never inside a UTF-8 character; other bytes at 40 as they come.
        {map + "--level" + Repeat("\xC3\xA9", 30),
         "kelvane: --level" + Repeat("\xC3\xA9", 16) + "...: unknown option (see kelvane --help)\n"},
        {map + "--channel 1" + Repeat("\xF0\x9F\x98\x80", 12),
         "kelvane: --channel 1" + Repeat("\xF0\x9F\x98\x80", 9) + "...: not a whole number\n"},
        {map + "--level " + std::string(50, '\xFF'),
         "kelvane: --level " + std::string(40, '\xFF') + "...: expected object, vertex, edge or face\n"},
    };
    // Each refusal starts from no out.obj, must exit with 2, print exactly the expected standard
    // error, and leave no output file.
    for (const Case& c : refused) {
        fs::remove(Path("out.obj"));
        r = Kelvane(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.message) << c.args;
        EXPECT_FALSE(fs::exists(Path("out.obj"))) << c.args;
    }
}

// Each help text exits with 0 and contains its usage as a whole line of standard output.
TEST_F(CliTest, HelpNamesTheProgramAndTheArguments) {
    const std::pair<const char*, const char*> cases[] = {
        {"--help", "Usage: kelvane [OPTIONS] COMMAND"},
        {"map --help", "Usage: kelvane map [OPTIONS] IN"},
        {"session --help", "Usage: kelvane session [OPTIONS] SCRIPT"},
        {"edit --help", "Usage: kelvane edit [OPTIONS] [MESH]"},
        {"params --help", "Usage: kelvane params [OPTIONS]"},
    };
    for (const auto& [args, usage] : cases) {
        const CliRun r = Kelvane(args);
        EXPECT_EQ(r.status, 0) << args;
        // The newlines on both sides make the usage a line of its own, not part of a longer one.
        EXPECT_NE(r.out.find(std::string("\n") + usage + "\n"), std::string::npos) << r.out;
    }
    // The commands are listed as commands.
    EXPECT_NE(Kelvane("--help").out.find("\nCommands:\n  map "), std::string::npos);
}

// Each bad input runs twice, without and with an existing out.obj, so a failing run must neither
// create the file nor change one that exists; status 2 is for command-line mistakes, 1 for
// failures while loading or mapping.
TEST_F(CliTest, BadInputIsRefusedAndOutputUntouched) {
    // The fourth line of this file is a face with two corners, which the error must name as
    // two_corners.obj:4.
    Write("two_corners.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n");
    // Faces 1 2 3, 2 1 4 and 1 2 5 all use the edge between vertices 1 and 2; the third of them,
    // on the file's eighth line, is the one the error names.
    Write("three_faces.obj",
          "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nf 1 2 3\nf 2 1 4\nf 1 2 5\n");
    struct Case {
        const char* name;
        std::string args;
        int status;
        std::string message;  // a part of the one-line message
    };
    const std::string in = Path("in.obj");
    const Case cases[] = {
        {"unknown parameter", "map " + in + " -o OUT --set Colour=1", 2, "Colour"},
        {"out of range", "map " + in + " -o OUT --set MapCh=100", 2, "outside the range 1 to 99"},
        {"below a size range", "map " + in + " -o OUT --set Width=0", 2, "outside the range"},
        {"not a number", "map " + in + " -o OUT --set Width=abc", 2, "not a number"},
        {"a switch takes 0 or 1", "map " + in + " -o OUT --set Fit=2", 2, "0 or 1"},
        {"not NAME=VALUE", "map " + in + " -o OUT --set Width", 2, "NAME=VALUE"},
        {"bad level", "map " + in + " -o OUT --level polygon", 2, "--level"},
        {"bad list", "map " + in + " -o OUT --pick-edge 1,x", 2, "\"x\" is not an index"},
        {"selection outside the mesh", "map " + in + " -o OUT --select-faces 5", 2,
         "--select-faces 5: face 5 is not in the mesh (it has 2 faces, numbered from 0)"},
        {"bad request", "map " + in + " -o OUT --request fit-all", 2, "--request fit-all"},
        {"channel out of range", "map " + in + " -o OUT --channel 0", 2, "--channel 0"},
        {"channel without coordinates", "map " + in + " -o OUT --channel 5", 1, "channel 5"},
        {"missing output option", "map " + in, 2, "output"},
        {"missing input", "map " + Path("nope.obj") + " -o OUT", 1, "nope.obj"},
        {"face with two corners", "map " + Path("two_corners.obj") + " -o OUT", 1, "two_corners.obj:4:"},
        {"edge of three faces", "map " + Path("three_faces.obj") + " -o OUT", 1, "three_faces.obj:8:"},
        {"plug-in that is not one", "map " + in + " -o OUT --plugin " + in, 1, "cannot load the plug-in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With existing false the run must create nothing; with true the "keep me" content must
        // survive.
        for (bool existing : {false, true}) {
            fs::remove(Path("out.obj"));
            if (existing) Write("out.obj", "keep me\n");
            std::string args = c.args;
            const auto pos = args.find("OUT");
            // Only the first "OUT" is replaced; cases without it, such as the missing output
            // option, run as written.
            if (pos != std::string::npos) args.replace(pos, 3, Path("out.obj"));
            const CliRun r = Kelvane(args);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // For a failing run the output's existence must match what was there before, and an
            // existing file must keep its content.
            if (c.status != 0) {
                EXPECT_EQ(fs::exists(Path("out.obj")), existing);
                if (existing) { EXPECT_EQ(Read("out.obj"), "keep me\n"); }
            }
        }
    }
}

// Runs the command itself from the test's folder so that relative names beginning with "-" reach
// it unchanged.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
    // Relative names that look like options, run from the test's folder.
    const auto run = [&](const std::string& args) {
        CliRun r;
        // Output goes to files named stdout and stderr in the folder, and standard error is read
        // back after the run.
        const std::string cmd = "cd " + Path("") + " && " + KELVANE_CLI_PATH + " " + args + " > stdout 2> stderr";
        const int raw = std::system(cmd.c_str());
        // A run ended by a signal rather than an exit gets status -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = Read("stderr");
        return r;
    };
    const std::string mesh = Read("in.obj");
    Write("-in.obj", mesh);
    // A session script whose own name starts with "-", and which loads -in.obj and saves out2.obj.
    Write("-s.session", "load -in.obj\nsave out2.obj\n");

    // After "--", -in.obj is taken as the input mesh, not as an option.
    CliRun r = run("map -o out.obj -- -in.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("out.obj").find("vt "), std::string::npos);
    // The input is read, not rewritten.
    EXPECT_EQ(Read("-in.obj"), mesh);
    r = run("session -- -s.session");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("out2.obj").find("vt "), std::string::npos);
    // Before the command, "--" ends kelvane's own options: the command follows it.
    fs::remove(Path("out2.obj"));
    // Here "--" comes before the command, and the script name after session is still read as its
    // argument.
    r = run("-- session -s.session");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("out2.obj")));
    // An option that takes a value takes the word after it, "--" included.
    r = run("map -o -- in.obj");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("--").find("vt "), std::string::npos);
}

// Runs that map nothing fail with status 1, leave out.obj alone and end standard error with the
// cause, both for map and for the same steps as a session, where the save line is named.
TEST_F(CliTest, NothingMappedSaysWhatCausedItInMapAndSessions) {
    // A scene whose only value is "MapCh" 0: outside its range, which a scene keeps.
    Write("mapch0.kvs", std::string("KELVANE-SCENE\0", 14) + U32(1) + U32(1) + std::string("\x10\x00\x01", 3) + U32(0) +
                            U32(0));
    // A quad with coordinates of its own; in.obj has none.
    Write("vt.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 0.5 0\nvt 0.5 0.5\nvt 0 0.5\nf 1/1 2/2 3/3 4/4\n");
    // scene holds MapCh 0, noVt is the fixture mesh without texture coordinates, and vt is a quad
    // with coordinates of its own.
    const std::string scene = Path("mapch0.kvs"), noVt = Path("in.obj"), vt = Path("vt.obj");
    // The message names the parameter, its value and the scene file that set it.
    const std::string mapCh0 = "nothing was mapped: \"MapCh\" is 0 (set by the scene " + scene + ")";
    // "MapCh" 100, past the last channel; a Width and Height of 1.2e-38, which no --set gives.
    Write("mapch100.kvs", std::string("KELVANE-SCENE\0", 14) + U32(1) + U32(1) + std::string("\x10\x00\x01", 3) +
                              U32(100) + U32(0));
    // A scene of two size values, each 1.2e-38 written with F32, laid out like the first one.
    Write("tiny.kvs", std::string("KELVANE-SCENE\0", 14) + U32(1) + U32(2) + std::string("\x00\x00\x00", 3) +
                          F32(1.2e-38f) + std::string("\x01\x00\x00", 3) + F32(1.2e-38f) + U32(0));
    // A tetrahedron at the coordinate bound: the tiny size makes its projection not finite.
    Write("large.obj", "v -1e18 -1e18 -1e18\nv 1e18 1e18 1e18\nv 1e18 -1e18 -1e18\nv -1e18 1e18 -1e18\n"
                       "f 2 3 1\nf 4 2 1\nf 3 4 1\nf 4 3 2\n");
    // With vertices at 1e18 and a size of 1.2e-38 the ratio is about 8e55, far past the largest
    // float of about 3.4e38.
    const std::string scene100 = Path("mapch100.kvs"), tiny = Path("tiny.kvs"), large = Path("large.obj");
    const std::string mapCh100 =
        "nothing was mapped: \"MapCh\" is 100 (set by the scene " + scene100 + "); channels run from 1 to 99";
    // The message names the scene that gave the size, the first face and the channel.
    const std::string notFinite = "the parameters, with the scene " + tiny +
                                  ", give face 0 a coordinate on channel 1 that is not a finite number";
    // One cause of an empty mapping: map's arguments after "map", the same steps as session lines
    // with "|" where the save command goes, and map's message and the session's where they differ.
    struct Case {
        const char* name;
        std::string args;   // map IN ...
        std::string lines;  // the same as a session: the lines before `save`, and `save`'s channel
        std::string message;  // map's; a session's differs where map names its own option
        std::string sessionMessage;
    };
    const Case cases[] = {
        {"MapCh 0, no coordinates of its own", noVt + " --scene " + scene, "load " + noVt + "\nscene " + scene + "\n|",
         mapCh0 + ", and the mesh has no texture coordinates of its own", ""},
        {"MapCh 0 on a mesh with coordinates", vt + " --scene " + scene, "load " + vt + "\nscene " + scene + "\n|",
         mapCh0 + "; --channel 1 writes the mesh's own coordinates",
         mapCh0 + "; `save` with `channel 1` writes the mesh's own coordinates"},
        {"nothing selected at face level", noVt + " --level face", "load " + noVt + "\nlevel face\n|",
         "nothing was mapped: no face is selected at face level (--select-faces or --pick-face give faces)",
         "nothing was mapped: no face is selected at face level"},
        {"MapCh past the last channel", noVt + " --scene " + scene100, "load " + noVt + "\nscene " + scene100 + "\n|",
         mapCh100, ""},
        {"MapCh past the last channel, channel 1 asked for", noVt + " --scene " + scene100 + " --channel 1",
         "load " + noVt + "\nscene " + scene100 + "\n| channel 1",
         "--channel 1: the mesh has no texture coordinates of its own on that channel, and " + mapCh100,
         "channel 1: the mesh has no texture coordinates of its own on that channel, and " + mapCh100},
        {"MapCh past the last channel on a mesh with coordinates", vt + " --scene " + scene100,
         "load " + vt + "\nscene " + scene100 + "\n|", mapCh100 + "; --channel 1 writes the mesh's own coordinates",
         mapCh100 + "; `save` with `channel 1` writes the mesh's own coordinates"},
        {"a size from a scene whose projection is not finite", large + " --scene " + tiny,
         "load " + large + "\nscene " + tiny + "\n|", notFinite, ""},
        {"a channel that is not mapped and holds nothing", noVt + " --set MapCh=3 --channel 2",
         "load " + noVt + "\nset MapCh=3\n| channel 2",
         "--channel 2: the mesh has no texture coordinates of its own on that channel (the evaluation maps channel 3, "
         "\"MapCh\")",
         "channel 2: the mesh has no texture coordinates of its own on that channel (the evaluation maps channel 3, "
         "\"MapCh\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("out.obj", "keep me\n");
        CliRun r = Kelvane("map " + c.args + " -o " + Path("out.obj"));
        // Mapping nothing is a failure of the run, status 1, not a usage error.
        EXPECT_EQ(r.status, 1);
        // The cause is the last line, and OUT is not blamed for it.
        const std::string last = "kelvane: " + c.message + "\n";
        // The expected text must end standard error, so the cause is the last line whatever came
        // before it.
        EXPECT_TRUE(r.err.size() >= last.size() && r.err.compare(r.err.size() - last.size(), last.size(), last) == 0)
            << r.err;
        // The output path appears nowhere in standard error.
        EXPECT_EQ(r.err.find("out.obj"), std::string::npos) << r.err;
        EXPECT_EQ(Read("out.obj"), "keep me\n");

        // Text before "|" is the lines before save; text after it is appended to save's line, such
        // as " channel 1".
        const std::size_t bar = c.lines.find('|');
        Write("s.session", c.lines.substr(0, bar) + "save " + Path("out.obj") + c.lines.substr(bar + 1) + "\n");
        r = Kelvane("session " + Path("s.session"));
        EXPECT_EQ(r.status, 1);
        const std::string saveLine = std::to_string(std::count(c.lines.begin(), c.lines.end(), '\n') + 1);
        // A session prefixes the message with the script name and the save line's number, and uses
        // map's message when sessionMessage is empty.
        const std::string said = Path("s.session") + ":" + saveLine + ": " +
                                 (c.sessionMessage.empty() ? c.message : c.sessionMessage) + "\n";
        EXPECT_TRUE(r.err.size() >= said.size() && r.err.compare(r.err.size() - said.size(), said.size(), said) == 0)
            << r.err;
        EXPECT_EQ(Read("out.obj"), "keep me\n");
    }
    // The way out each message gives works.
    CliRun r = Kelvane("map " + vt + " --scene " + scene + " --channel 1 -o " + Path("out.obj"));
    // Asking for channel 1 writes the mesh's own coordinates, so the MapCh 0 scene no longer stops
    // the run.
    EXPECT_EQ(r.status, 0) << r.err;
    // The same step in a session: save with channel 1.
    Write("s.session", "load " + vt + "\nscene " + scene + "\nsave " + Path("out.obj") + " channel 1\n");
    r = Kelvane("session " + Path("s.session"));
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
