// Scene files: a hand-written file read through the command, the round trip through
// --save-scene and --scene, the damaged-file table (message, exit status, OUT untouched), and
// refusals that leave the block and the modifier as they were.
#include "host/HostError.h"
#include "host/SceneFile.h"
#include "support/CommandTest.h"
#include "sdk/SaveLoad.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string U16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string U32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
std::string F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
std::string Replace(std::string s, std::size_t at, const std::string& with) { return s.replace(at, with.size(), with); }

// A scene written by hand from the format. Offsets: magic 0, version 14, count 18, values at 22
// (Width float 3), 29 (UFlip bool 1), 36 (Chain level int 7), 43 (Level string "012"), modifier
// data length 53, chunk 0xFFE5 at 57 (picked edge 4, no faces, no chains), end 79.
const std::string kMagic("KELVANE-SCENE\0", 14);
std::string ChunkPayload(std::uint32_t edgeCount) { return U32(edgeCount) + U32(4) + U32(0) + U32(0); }
std::string Fixture(const std::string& chunkPayload = ChunkPayload(1)) {
    const std::string chunk = U16(0xFFE5) + U32(static_cast<std::uint32_t>(chunkPayload.size())) + chunkPayload;
    return kMagic + U32(1) + U32(4) + U16(0) + '\x00' + F32(3.0f) + U16(13) + '\x02' + U32(1) + U16(48) + '\x01' +
           U32(7) + U16(36) + '\x03' + U32(3) + "012" + U32(static_cast<std::uint32_t>(chunk.size())) + chunk;
}

// A chunk payload with no picks and one chain of one element (face 0, entry edge 1, start vertex
// 0, angle 0, offset 0, scale 1, flags 0). In Fixture(ChainPayload()) the element's angle is at
// byte 91, its offset at 95 and its scale at 107.
std::string ChainPayload() {
    return U32(0) + U32(0) + U32(1) + U32(1) + U32(0) + U32(1) + U32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(1) +
           F32(1) + F32(1) + U32(0);
}

using CliRun = kvtest::CommandRun;

class SceneFileCli : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Write("in.obj", "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 4 0 0\nv 4 1 0\nf 1 2 3 4\nf 2 5 6 3\n");
    }

    nlohmann::json Report(const std::string& name) const { return nlohmann::json::parse(Read(name)); }
    CliRun Map(const std::string& args) const {
        return Kelvane("map " + Path("in.obj") + " -o " + Path("out.obj") + " " + args);
    }
};

TEST_F(SceneFileCli, HandWrittenSceneIsReadBeforeTheSetStep) {
    Write("s.kvs", Fixture());
    CliRun r = Map("--scene " + Path("s.kvs") + " --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json rep = Report("r.json");
    EXPECT_EQ(rep["parameters"]["Width"], 3.0);
    EXPECT_EQ(rep["parameters"]["UFlip"], 1);
    EXPECT_EQ(rep["parameters"]["Chain level"], 7);
    EXPECT_EQ(rep["parameters"]["Level"], "012");
    EXPECT_EQ(rep["picked"]["edges"], nlohmann::json::array({4}));

    // --set overrides the scene's value, picks from the command line are appended to the scene's.
    r = Map("--scene " + Path("s.kvs") + " --set Width=5 --pick-edge 6 --report " + Path("r.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    rep = Report("r.json");
    EXPECT_EQ(rep["parameters"]["Width"], 5.0);
    EXPECT_EQ(rep["parameters"]["UFlip"], 1);
    EXPECT_EQ(rep["picked"]["edges"], nlohmann::json::array({4, 6}));
}

TEST_F(SceneFileCli, SavedSceneBringsBackValuesPicksAndChains) {
    CliRun r = Map("--set Width=3 --set Level=012 --set UFlip=1 --set \"Chain level\"=4 --pick-edge 1,4 "
                   "--pick-face 1 --chain 0,1 --report " + Path("r1.json") + " --save-scene " + Path("s1.kvs"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = Map("--scene " + Path("s1.kvs") + " --report " + Path("r2.json") + " --save-scene " + Path("s2.kvs"));
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json r1 = Report("r1.json"), r2 = Report("r2.json");
    EXPECT_EQ(r2["parameters"], r1["parameters"]);
    EXPECT_EQ(r2["picked"], r1["picked"]);
    ASSERT_EQ(r1["chains"].size(), 1u);
    ASSERT_EQ(r2["chains"].size(), 1u);
    EXPECT_EQ(r2["chains"][0]["elements"], r1["chains"][0]["elements"]);
    EXPECT_EQ(r2["chains"][0]["active"], false);  // the active mark is not stored
    EXPECT_EQ(Read("s2.kvs"), Read("s1.kvs"));
    EXPECT_EQ(Read("s1.kvs").substr(0, 18), kMagic + U32(1));
}

TEST_F(SceneFileCli, DamagedScenesAreRefusedAndOutputUntouched) {
    const std::string good = Fixture();
    ASSERT_EQ(good.size(), 79u);
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "not a Kelvane scene file"},
        {"bad magic", Replace(good, 0, "X"), "not a Kelvane scene file"},
        {"unknown version", Replace(good, 14, U32(2)), "unknown version 2"},
        {"cut in the version", good.substr(0, 16), "ends early in the version"},
        {"cut in the count", good.substr(0, 20), "ends early in the value count"},
        {"cut in a float value", good.substr(0, 25), "ends early in value 0"},
        {"cut in a string", good.substr(0, 50), "ends early in value 3"},
        {"cut in the data length", good.substr(0, 55), "ends early in the modifier data length"},
        {"cut in the chunk header", good.substr(0, 60), "ends early in the modifier data"},
        {"cut in the chunk", good.substr(0, 70), "ends early in the modifier data"},
        {"data length past 2 GiB", Replace(good, 53, U32(0xFFFFFFFFu)),
         "ends early in the modifier data (at byte 57, 4294967295 needed, 22 left)"},
        {"wrong value type", Replace(good, 24, "\x01"), "\"Width\" is of type float, the file gives a value of type int"},
        {"unknown value type", Replace(good, 31, "\x09"), "unknown value type 9"},
        {"unknown parameter id", Replace(good, 29, U16(99)), "parameter id 99): unknown parameter id"},
        {"parameter given twice", Replace(good, 29, U16(0)), "\"Width\" is given twice"},
        {"NUL in a text", Replace(good, 50, std::string("\0", 1)), "NUL byte"},
        {"trailing bytes", good + "x", "extra bytes after the modifier data (1)"},
        {"chunk longer than the data", Replace(good, 59, U32(17)), "ends early in chunk 0xFFE5"},
        {"chunk the modifier refuses", Fixture(ChunkPayload(2)), "the modifier refused its data"},
        {"a value that is not a number", Replace(good, 25, F32(std::numeric_limits<float>::quiet_NaN())),
         "parameter 0 \"Width\": the value nan is not a finite number"},
        {"an infinite value", Replace(good, 25, F32(-std::numeric_limits<float>::infinity())),
         "parameter 0 \"Width\": the value -inf is not a finite number"},
        {"a subnormal value", Replace(good, 25, F32(1e-45f)),
         "parameter 0 \"Width\": the value 1.40129846e-45 is below the smallest float (1.175494e-38)"},
        {"a negative subnormal value", Replace(good, 25, F32(-2e-39f)),
         "parameter 0 \"Width\": the value -2.00000043e-39 is below the smallest float (1.175494e-38)"},
        {"a chain angle that is not a number",
         Replace(Fixture(ChainPayload()), 91, F32(std::numeric_limits<float>::quiet_NaN())),
         "chain 0, element 0 (face 0): the angle nan is not a finite number"},
        {"an infinite chain offset", Replace(Fixture(ChainPayload()), 99, F32(std::numeric_limits<float>::infinity())),
         "chain 0, element 0 (face 0): the offset y inf is not a finite number"},
        {"an infinite chain scale", Replace(Fixture(ChainPayload()), 115, F32(-std::numeric_limits<float>::infinity())),
         "chain 0, element 0 (face 0): the scale z -inf is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.kvs", c.bytes);
        for (bool existing : {false, true}) {
            fs::remove(Path("out.obj"));
            if (existing) Write("out.obj", "keep me\n");
            const CliRun r = Map("--scene " + Path("bad.kvs") + " --save-scene " + Path("saved.kvs"));
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(Path("bad.kvs") + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(fs::exists(Path("out.obj")), existing);
            if (existing) { EXPECT_EQ(Read("out.obj"), "keep me\n"); }
            EXPECT_FALSE(fs::exists(Path("saved.kvs")));
        }
    }
    const CliRun missing = Map("--scene " + Path("nope.kvs"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(Path("nope.kvs") + ": cannot open"), std::string::npos) << missing.err;
}

// A folder, and a file past 2 GiB (sparse), are refused before their contents are read, by the
// command and by a session's `scene` line; a wrong header is refused before the size.
TEST_F(SceneFileCli, FoldersAndHugeFilesAreRefusedAtOnce) {
    fs::create_directory(Path("folder"));
    Write("huge.kvs", Fixture());
    fs::resize_file(Path("huge.kvs"), (std::uint64_t(2) << 30) + 1);
    Write("huge.bin", "not a scene");
    fs::resize_file(Path("huge.bin"), std::uint64_t(3) << 30);
    const std::pair<const char*, std::string> cases[] = {
        {"folder", "cannot read: it is a folder, not a scene file"},
        {"huge.kvs", "too large (2147483649 bytes, more than 2 GiB, the most a scene file may hold)"},
        {"huge.bin", "not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        const std::string says = Path(name) + ": " + message + "\n";
        CliRun r = Map("--scene " + Path(name));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kelvane: " + says);
        Write("s.ks", "load " + Path("in.obj") + "\nscene " + Path(name) + "\n");
        r = Kelvane("session " + Path("s.ks"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Path("s.ks") + ":2: " + says);
        EXPECT_FALSE(fs::exists(Path("out.obj")));
    }
}

// Coordinates that are not finite numbers come from the parameters: the message says so and names
// the scene they were read from, never the file being written. A mesh large enough for the
// parameters in their ranges to overflow its coordinates is refused when it is read.
TEST_F(SceneFileCli, NonFiniteCoordinatesBlameTheParameters) {
    Write("square.obj", "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3 4\n");
    Write("huge.obj", "v 0 0 0\nv 1e36 0 0\nv 1e36 1e36 0\nv 0 1e36 0\nf 1 2 3 4\n");
    Write("tiny.kvs", Replace(Fixture(), 25, F32(2e-38f)));  // Width 2e-38, a normal float
    const std::string huge =
        Path("huge.obj") + ":2: coordinate 1e+36 is larger than 1e+18: the mapping works in single precision";
    const std::string blameScene = "the parameters, with the scene " + Path("tiny.kvs") +
                                   ", give face 0 a coordinate on channel 1 that is not a finite number";
    Write("tiny.ks", "load " + Path("square.obj") + "\nscene " + Path("tiny.kvs") + "\nsave " + Path("out.obj") + "\n");
    Write("huge.ks", "load " + Path("huge.obj") + "\nset Width=0.0001\nsave " + Path("out.obj") + "\n");
    const std::pair<std::string, std::string> cases[] = {
        {"map " + Path("square.obj") + " -o " + Path("out.obj") + " --scene " + Path("tiny.kvs"),
         "kelvane: " + blameScene},
        {"map " + Path("huge.obj") + " -o " + Path("out.obj") + " --set Width=0.0001", "kelvane: " + huge},
        {"session " + Path("tiny.ks"), Path("tiny.ks") + ":3: " + blameScene},
        {"session " + Path("huge.ks"), Path("huge.ks") + ":1: " + huge},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        const CliRun r = Kelvane(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, says + "\n");
        EXPECT_FALSE(fs::exists(Path("out.obj")));
    }
}

// Refusals found while parsing and refusals from the modifier's Load both leave the block and the
// modifier as they were.
TEST(SceneFileApply, RefusalChangesNothing) {
    kvtest::ModScene scene(kvtest::QuadStrip(2));
    IParamBlock2& block = scene.Block();
    ASSERT_EQ(block.GetDesc()->FindParamByName("UFlip")->id, 13);
    ASSERT_EQ(block.GetDesc()->FindParamByName("Level")->id, 36);
    scene.mod->pickedEdges = {9};
    const auto unchanged = [&] {
        EXPECT_EQ(block.GetFloat(0), 10.0f);
        EXPECT_EQ(block.GetInt(13), 0);
        EXPECT_STREQ(block.GetStr(36), "01");
        EXPECT_EQ(scene.mod->pickedEdges, std::vector<int>({9}));
    };
    for (const std::string& bytes : {Replace(Fixture(), 43, U16(99)), Fixture(ChunkPayload(2))}) {
        try {
            kvhost::ApplyScene("x.kvs", kvhost::ParseSceneFile("x.kvs", bytes, *block.GetDesc()), block, 0, *scene.mod);
            ADD_FAILURE() << "accepted";
        } catch (const kvhost::HostError& e) {
            EXPECT_EQ(e.kind, kvhost::HostError::BadInput);
        }
        unchanged();
    }
    kvhost::ApplyScene("x.kvs", kvhost::ParseSceneFile("x.kvs", Fixture(), *block.GetDesc()), block, 0, *scene.mod);
    EXPECT_EQ(block.GetFloat(0), 3.0f);
    EXPECT_EQ(scene.mod->pickedEdges, std::vector<int>({4}));
}

// Values that are only outside a parameter's range are kept as they are: the modifier stores such
// values itself (a Length of 1e-6 from "Set size from fit").
TEST(SceneFileApply, ValuesOnlyOutOfRangeAreKept) {
    kvtest::ModScene scene(kvtest::QuadStrip(1));
    IParamBlock2& block = scene.Block();
    for (const float width : {1e-6f, std::numeric_limits<float>::min(), 0.0f, -3.0f, 2e7f,
                              std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(width);
        const std::string bytes = Replace(Fixture(), 25, F32(width));
        kvhost::ApplyScene("x.kvs", kvhost::ParseSceneFile("x.kvs", bytes, *block.GetDesc()), block, 0, *scene.mod);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(block.GetFloat(0)), std::bit_cast<std::uint32_t>(width));
    }
}

// A modifier whose Save fails, or leaves a chunk open, gives no scene file.
TEST(SceneFileApply, FailedSaveWritesNoFile) {
    struct Saver : ReferenceTarget {
        explicit Saver(bool f) : fail(f) {}
        IOResult Save(ISave* s) override {
            s->BeginChunk(1);
            return fail ? IO_ERROR : IO_OK;
        }
        bool fail;
    };
    kvtest::ModScene scene(kvtest::QuadStrip(1));
    const fs::path file = fs::temp_directory_path() / ("kelvane_scene_save_" + std::to_string(::getpid()) + ".kvs");
    for (bool fail : {true, false}) {
        Saver saver(fail);
        EXPECT_THROW(kvhost::SaveSceneFile(file.string(), scene.Block(), 0, saver, {}), kvhost::HostError);
        EXPECT_FALSE(fs::exists(file));
    }
}

}  // namespace
