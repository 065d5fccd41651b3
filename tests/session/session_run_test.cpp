// `kelvane session` end to end: the state rules and exit statuses of a table of small scripts,
// lines before an error staying done, standard input, and the report's shape.
#include "support/CommandTest.h"

#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"
#include "host/session/SessionPlay.h"
#include "host/session/SessionRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Write, Path, Read and Kelvane come from kvtest::CommandTest; here they write files into the
// test's folder and run the kelvane command on them.
class SessionRun : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // Two quads sharing edge 1 (vertices 1 and 2).
        Write("in.obj", "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 4 0 0\nv 4 1 0\nf 1 2 3 4\nf 2 5 6 3\n");
    }
    // Plays a script written to s.ks from the test's folder.
    kvtest::CommandRun Play(const std::string& script) {
        // Each Play overwrites s.ks, so a test can run several scripts one after another.
        Write("s.ks", script);
        return Kelvane("session " + Path("s.ks"));
    }
    // Relative paths in scripts: the test's folder is the current directory.
    std::string Load() const { return "load " + Path("in.obj") + "\n"; }
};

TEST_F(SessionRun, StateRulesAndExitStatuses) {
    struct Case {
        std::string script;
        int status;
        std::string message;  // the whole of standard error after "<script>:"
    };
    const std::string L = Load();
    const Case cases[] = {
        {"# nothing\n\n", 0, ""},
        {"open\n", 2, "1: open: no scene yet: `load` a mesh first"},
        {"\n" + L + "open\nopen\n", 2, "4: open: the modifier is already open"},
        {L + "close\n", 2, "2: close: the modifier is not open"},
        {L + "open\n" + L, 2, "3: load: the modifier is open: `close` first"},
        {L + "open\nscene x.scene\n", 2, "3: scene: the modifier is open: `close` first"},
        {L + "release 1 1\n", 2, "2: release: no mouse button is down (`press` first)"},
        {L + "abort\n", 2, "2: abort: no mouse button is down (`press` first)"},
        {L + "drag-to 5 5\n", 2, "2: drag-to: no mouse button is down (`press` first)"},
        {L + "press 1 1\nclick 2 2\n", 2, "3: click: the mouse button is down (`release` or `abort` first)"},
        {L + "press 1 1\ndrag 2 2 3 3\n", 2, "3: drag: the mouse button is down (`release` or `abort` first)"},
        {L + "press 1 1\nkey escape\nrelease 1 1\n", 2, "4: release: no mouse button is down (`press` first)"},
        {L + "press 1 1\ndrag-to 9 9 steps 3\nrelease 9 9\nmove 2 2\n", 0, ""},
        {L + "collapse\nopen\n", 2, "3: open: the stack was collapsed: the modifier is gone"},
        {L + "collapse\nset Width=2\n", 2, "3: set: the stack was collapsed: the modifier is gone"},
        {L + "collapse\ncollapse\n", 2, "3: collapse: the stack was collapsed: the modifier is gone"},
        {L + "set Width=abc\n", 2, "2: set \"Width=abc\": not a number"},
        {L + "set Nothing=1\n", 2, "2: set \"Nothing=1\": no parameter is named \"Nothing\" (see `kelvane params`)"},
        {L + "button general 1011\n", 2, "2: button: the modifier is not open: `open` it first"},
        {L + "open\nbutton general 4242\n", 2, "3: button: rollout general has no control 4242"},
        {L + "open\ncheck 103 \"Nothing\"\n", 2, "3: check: rollout 103 has no control \"Nothing\""},
        {L + "open\nedit general 1100 abc\n", 2, "3: edit: control 1100 of rollout general takes a number, not \"abc\""},
        {L + "open\nedit general 1101 5\n", 2, "3: edit: control 1101 of rollout general is a spinner: `edit` does not work on it"},
        {L + "open\ncheck transform \"Flip\"\n", 2,
         "3: check: \"Flip\" names 3 controls of rollout transform: use the control id"},
        {L + "open\ntool general 1132 99\n", 2, "3: tool: no tool-bar button 99 in control 1132 of rollout general"},
        {L + "open\nedit general 1100 7\nexpect parameters.MapCh == 7\n", 0, ""},
        {L + "open\nspin general 1136 1\nexpect \"parameters.Weld treshold\" ~= 0.1 1e-6\n", 0,
         "3: warning: spin: control 1136 of rollout general is disabled; the line does nothing"},
        {L + "open\nbutton chains \"Grow\"\n", 0,
         "3: warning: button: control 1036 \"Grow\" of rollout chains is disabled; the line does nothing"},
        {L + "select-faces 0,2\n", 2, "2: select-faces: face 2 is not in the mesh (it has 2 faces, numbered from 0)"},
        {L + "invisible-edges 7\n", 2,
         "2: invisible-edges: edge 7 is not in the mesh (it has 7 edges, numbered from 0)"},
        {L + "select-verts 6\n", 2,
         "2: select-verts: vertex 6 is not in the mesh (it has 6 vertices, numbered from 0)"},
        {L + "view 64 48 45 1 1 1 1 1 1\n", 2, "2: view: the eye equals the target"},
        {L + "view 64 48 45 0 0 5 0 0 0\n", 2, "2: view: the up vector is parallel to the view direction"},
        {L + "click face 2\n", 2, "2: click: face 2 is not in the mesh (it has 2 faces, numbered from 0)"},
        {L + "click edge -1\n", 2, "2: click: edge -1 is not in the mesh (it has 7 edges, numbered from 0)"},
        {L + "press vertex 6\n", 2, "2: press: vertex 6 is not in the mesh (it has 6 vertices, numbered from 0)"},
        // Echoed user text is cut to 40 bytes.
        {L + "set Width=" + std::string(1000000, 'x') + "\n", 2,
         "2: set \"Width=" + std::string(40, 'x') + "...\": not a number"},
        {L + "set " + std::string(100000, 'N') + "=1\n", 2,
         "2: set \"" + std::string(40, 'N') + "...=1\": no parameter is named \"" + std::string(40, 'N') +
             "...\" (see `kelvane params`)"},
        {L + "open\ncheck general \"" + std::string(5000, 'C') + "\"\n", 2,
         "3: check: rollout general has no control \"" + std::string(40, 'C') + "...\""},
        {L + "expect parameters.Width == \"" + std::string(1000000, 'w') + "\"\n", 1,
         "2: parameters.Width is 10.0, expected == \"" + std::string(39, 'w') + "..."},
        {std::string(100000, 'q') + "\n", 2, "1: unknown command \"" + std::string(40, 'q') + "...\""},
        {"load " + std::string(5000, 'p') + "\n", 1,
         "1: " + std::string(40, 'p') + "...: cannot open the file: File name too long"},
        {L + "view 64 48 45 0 0 5 0 0 0 0 1 0\nclick vertex 0 in 1\n", 0, ""},
        {L + "frobnicate\n", 2, "2: unknown command \"frobnicate\""},
        // A selection replaces the one before; the evaluation maps the selected faces only.
        {L + "level face\nselect-faces 0\nselect-faces 1\nexpect frames.0.face == 1\n", 0, ""},
        {L + "view 1 320 200 60 0 -5 5 0 0 0\nexpect editing.viewports.1.eye == [0,-5,5]\n"
             "expect editing.viewports.1.fov == 60\nexpect editing.viewports.1.width == 320\n"
             "expect editing.viewports.1.up == [0,0,1]\n", 0, ""},
        {L + "expect editing.open == true\n", 1, "2: editing.open is false, expected == true"},
        {L + "expect parameters.Width ~= 9 0.5\n", 1, "2: parameters.Width is 10.0, expected ~= 9 0.5"},
        {L + "expect editing.nothing != 1\n", 1, "2: editing.nothing is missing, expected != 1"},
        {L + "expect parameters.Width == 10\nexpect parameters.MapCh != 2\nexpect editing.cursor == \"arrow\"\n", 0, ""},
    };
    // The trace is cut to 200 characters because some scripts hold a million bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 200));
        const kvtest::CommandRun r = Play(c.script);
        EXPECT_EQ(r.status, c.status);
        // Each expected message is prefixed with the script path and a colon and ends in a
        // newline, except an empty message, which means standard error must be empty.
        EXPECT_EQ(r.err, c.message.empty() ? "" : Path("s.ks") + ":" + c.message + "\n");
    }
}

// Run is called directly with a command built by hand, rather than through the reader, so its line
// can be set to 0 and then to 3.
TEST_F(SessionRun, WarningsOfLinesNotInTheScriptNameTheirFile) {
    // The window loads the mesh named on its command line, and runs its File menu, as lines 0.
    Write("m.obj", "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::ostringstream warnings;
    kvhost::SessionRunner runner("w.session", KELVANE_PLUGIN_PATH, warnings);
    kvhost::ScriptCommand load;
    load.name = "load";
    load.path = Path("m.obj");
    runner.Run(load);
    EXPECT_EQ(warnings.str().rfind(Path("m.obj") + ": warning: ", 0), 0u) << warnings.str();
    EXPECT_NE(warnings.str().find(": cannot open the material library"), std::string::npos) << warnings.str();
    // The same mesh loaded by the script's line 3 is placed at that line.
    warnings.str("");
    // Once the same command carries a line number, the warning is placed at the session name and
    // that line instead.
    load.line = 3;
    runner.Run(load);
    EXPECT_EQ(warnings.str().rfind("w.session:3: warning: ", 0), 0u) << warnings.str();
}

TEST_F(SessionRun, FileErrorsNameTheFileAndEarlierOutputsStay) {
    Write("bad.scene", "not a scene");
    kvtest::CommandRun r = Play("load " + Path("missing.obj") + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":1: " + Path("missing.obj")), std::string::npos) << r.err;

    r = Play(Load() + "report " + Path("r.json") + "\nscene " + Path("bad.scene") + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":3: " + Path("bad.scene") + ": "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(Path("r.json")));

    // A report into a folder that does not exist fails at its own line, 2, with status 1.
    r = Play(Load() + "report " + Path("no/such/dir/r.json") + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":2: "), std::string::npos) << r.err;

    // Outputs go through the map command's writer: a folder is never replaced.
    std::filesystem::create_directory(Path("dir.svg"));
    r = Play(Load() + "snapshot " + Path("dir.svg") + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(Path("s.ks") + ":2: " + Path("dir.svg") + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(Path("dir.svg")));

    // With no script to read, the message names only the path and carries no line number.
    r = Kelvane("session " + Path("none.ks"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Path("none.ks") + ": cannot open the script\n");
}

// A byte-order mark before the first line is skipped; LF, CR LF and CR alone end lines, and the
// line numbers of messages count them so.
TEST_F(SessionRun, LineEndsAndByteOrderMark) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"})
        for (const std::string end : {"\n", "\r\n", "\r"}) {
            SCOPED_TRACE(std::string(mark.empty() ? "" : "mark,") + (end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF"));
            // Removing out.obj first means the later check proves that this run's save happened
            // before the failing expect.
            std::filesystem::remove(Path("out.obj"));
            const kvtest::CommandRun r = Play(mark + "load " + Path("in.obj") + end + "set Width=2" + end + end +
                                              "save " + Path("out.obj") + end + "expect parameters.Width == 3");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, Path("s.ks") + ":5: parameters.Width is 2.0, expected == 3\n");
            EXPECT_NE(Read("out.obj").find("vt "), std::string::npos);
        }
}

// A script is judged as it is read: the lines before a byte that is no script text, or before a
// line longer than 1 MiB, have run; that line stops the script with exit status 2.
TEST_F(SessionRun, ScriptTextIsJudgedLineByLine) {
    const std::string head = Load() + "save " + Path("a.obj") + "\n";
    const std::string after = "save " + Path("b.obj") + "\n";
    // std::string("\0", 1) is needed to put a NUL byte into the text. In the second case the bad
    // byte sits at the end of a save line, and the whole line is still refused, so b.obj is never
    // written.
    const std::pair<std::string, std::string> cases[] = {
        {head + std::string("\0", 1) + after, "3: not a session script: it holds the byte 0x00"},
        {head + "save " + Path("b.obj") + "\x01\n", "3: not a session script: it holds the byte 0x01"},
        {head + "# " + std::string(1 << 20, 'x') + "\n" + after, "3: the line is longer than 1 MiB (1048576 bytes)"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(message);
        std::filesystem::remove(Path("a.obj"));
        const kvtest::CommandRun r = Play(script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, Path("s.ks") + ":" + message + "\n");
        EXPECT_TRUE(std::filesystem::exists(Path("a.obj")));
        EXPECT_FALSE(std::filesystem::exists(Path("b.obj")));
    }
    // A folder given as the script exits with status 1 and names no line.
    std::filesystem::create_directory(Path("folder.ks"));
    const kvtest::CommandRun r = Kelvane("session " + Path("folder.ks"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Path("folder.ks") + ": cannot read the script: it is a folder\n");
}

TEST_F(SessionRun, ReadsStandardInput) {
    Write("s.ks", Load() + "expect editing.open == 1\n");
    // "-" reads the script from standard input, and messages name it "<stdin>". editing.open is
    // false because the script never runs open.
    const kvtest::CommandRun r = Kelvane("session - < " + Path("s.ks"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "<stdin>:2: editing.open is false, expected == 1\n");
}

TEST_F(SessionRun, TextThatIsNotUtf8ReadsWithReplacementCharacters) {
    // Level set to bytes that are not UTF-8, then typed into its edit: the report and `expect` see
    // U+FFFD for each bad byte (a script's raw bytes compare as the report shows them), the scene
    // keeps the bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string ok = Load() + "set Level=\xe9" "01\nopen\nexpect parameters.Level == \"" + fffd + "01\"\n" +
                           "expect editing.rollouts.111.controls.1125.text == \"" + fffd + "01\"\n" +
                           "check continuity \"Continuity\"\nedit continuity 1125 \"\xff\xfe\"\n" +
                           "expect editing.rollouts.111.controls.1125.text == \"" + fffd + fffd + "\"\n" +
                           "expect parameters.Level == \"\xff\xfe\"\nreport " + Path("r.json") + "\nsave-scene " +
                           Path("s.scene") + "\n";
    kvtest::CommandRun r = Play(ok);
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(Read("r.json")));
    // The two bytes typed by edit show as two U+FFFD in the report, while the saved scene keeps
    // the raw bytes.
    EXPECT_EQ(report["parameters"]["Level"], fffd + fffd);
    EXPECT_NE(Read("s.scene").find("\xff\xfe"), std::string::npos);

    // A failing `expect` shows the value as the report does.
    r = Play(ok + "expect parameters.Level == \"x\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Path("s.ks") + ":12: parameters.Level is \"" + fffd + fffd + "\", expected == \"x\"\n");
}

TEST_F(SessionRun, ReportHoldsTheMapReportAndTheEditingState) {
    // active 2 makes viewport 2 the active one, and the snapshot names viewport 0 explicitly.
    const kvtest::CommandRun r = Play(Load() + "open\nactive 2\nreport " + Path("r.json") + "\nsave " + Path("out.obj") +
                                      "\nsave-scene " + Path("s.scene") + "\nsnapshot " + Path("v.svg") + " in 0\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read("out.obj").find("vt "), std::string::npos);
    EXPECT_EQ(Read("s.scene").rfind("KELVANE-SCENE", 0), 0u);
    EXPECT_NE(Read("v.svg").find("<svg"), std::string::npos);

    const auto report = nlohmann::json::parse(Read("r.json"));
    // These keys are only checked for presence; edges is then checked for the 7 edges of the
    // two-quad mesh.
    for (const char* key : {"parameters", "frames", "map_centers", "picked", "chains", "edges"})
        EXPECT_TRUE(report.contains(key)) << key;
    EXPECT_EQ(report["edges"].size(), 7u);
    const auto& e = report["editing"];
    EXPECT_EQ(e["open"], true);
    EXPECT_EQ(e["tool"], -1);
    EXPECT_EQ(e["mode_stack"][0], "base");
    EXPECT_TRUE(e["action_table_active"].is_boolean());
    ASSERT_EQ(e["rollouts"].size(), 5u);
    // These are the five rollout ids. No control may have the key "-1", and each control kind must
    // carry its own field: buttons, checked or value.
    for (const char* id : {"103", "108", "109", "110", "111"}) {
        SCOPED_TRACE(id);
        const auto& rollout = e["rollouts"][id];
        EXPECT_TRUE(rollout["title"].is_string());
        EXPECT_TRUE(rollout["collapsed"].is_boolean());
        EXPECT_FALSE(rollout["controls"].contains("-1"));
        for (const auto& [cid, c] : rollout["controls"].items()) {
            EXPECT_TRUE(c["kind"].is_string()) << cid;
            EXPECT_TRUE(c["enabled"].is_boolean()) << cid;
            if (c["kind"] == "toolbar") { EXPECT_TRUE(c["buttons"].is_object()) << cid; }
            if (c["kind"] == "radio" || c["kind"] == "checkbox") { EXPECT_TRUE(c["checked"].is_boolean()) << cid; }
            if (c["kind"] == "spinner") { EXPECT_TRUE(c["value"].is_number()) << cid; }
        }
    }
    EXPECT_EQ(e["rollouts"]["110"]["controls"]["1103"]["value"], 10.0);  // Width's spinner
    EXPECT_EQ(e["rollouts"]["103"]["controls"]["1002"]["caption"], "Min len");
    // Viewport 2 is active from the script's active 2. Viewport 0 has a width of 640, a fov of 45
    // and z as its up vector.
    ASSERT_EQ(e["viewports"].size(), 4u);
    EXPECT_EQ(e["viewports"][2]["active"], true);
    EXPECT_EQ(e["viewports"][0]["active"], false);
    EXPECT_EQ(e["viewports"][0]["width"], 640);
    EXPECT_EQ(e["viewports"][0]["fov"], 45.0);
    EXPECT_EQ(e["viewports"][0]["up"], nlohmann::json::parse("[0.0, 0.0, 1.0]"));
    EXPECT_TRUE(e["viewports"][0]["display"].is_array());
    EXPECT_TRUE(e["viewports"][0]["overlay"].is_array());
}

// An `expect` value is compared at up to 256 levels of nesting; a deeper one, up to the deepest a
// 1 MiB line holds, is a line error before anything walks it.
TEST_F(SessionRun, DeepExpectValuesAreRefusedWhenRead) {
    // nested(n) gives n '[' followed by n ']', 2n bytes in all. deepest takes the 24-byte head and
    // the 3 bytes of the operator and its space from the line limit, then halves what is left, so
    // that line just fits.
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string head = "expect parameters.Width ";
    const std::size_t deepest = (kvhost::kMaxScriptLineBytes - (head.size() + 3)) / 2;
    const struct {
        std::string line;
        int status;
        std::string message;  // after "<script>:"
    } cases[] = {
        {head + "!= " + nested(256), 0, ""},
        {head + "== " + nested(256), 1, "2: parameters.Width is 10.0, expected == " + nested(256)},
        {head + "== " + nested(257), 2, "2: expect: the value is nested deeper than 256 levels"},
        {head + "== " + nested(deepest), 2, "2: expect: the value is nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40) + " (" + std::to_string(c.line.size()) + " bytes)");
        // Every case line must fit the limit, so the refusal comes from the depth check and not
        // from the length check.
        ASSERT_LE(c.line.size(), kvhost::kMaxScriptLineBytes);
        const kvtest::CommandRun r = Play(Load() + c.line + "\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.message.empty() ? "" : Path("s.ks") + ":" + c.message + "\n");
    }
    // This confirms that the deepest case really is about half a megabyte of brackets, far past
    // 256.
    EXPECT_GT(deepest, 524000u);
}

// A float spinner, set by `spin` or by text typed into its edit, refuses nan and a value that no
// normal float holds: a line error, the parameter as it was. Values past its limits, infinities
// too, are clamped to them. A whole-number spinner refuses nan too (it stored 0, outside its
// limits) and rounds a tiny value to the nearest whole number, clamped.
TEST_F(SessionRun, FloatSpinnersRefuseNanAndSubnormals) {
    // 1.17549435e-38 is the smallest normal float. Subnormals, values below the smallest
    // subnormal, and values that underflow a double are all refused with this suffix.
    const std::string tiny = ": too small for a float (nonzero values start at 1.17549435e-38)";
    const struct {
        const char* line;
        const char* param;
        std::string refusal;  // empty when the line is taken
        const char* after;    // the parameter's value after the line
    } cases[] = {
        {"edit transform 1102 nan", "Width", "edit: control 1102 of rollout transform takes a finite number, not \"nan\"",
         "10"},
        {"edit transform 1108 -NAN", "UTile", "edit: control 1108 of rollout transform takes a finite number, not \"-NAN\"",
         "1"},
        {"edit transform 1114 nan(7)", "UOffset",
         "edit: control 1114 of rollout transform takes a finite number, not \"nan(7)\"", "0"},
        {"edit transform 1123 nan", "Angle", "edit: control 1123 of rollout transform takes a finite number, not \"nan\"",
         "0"},
        {"edit general 1133 nan", "Loop angle", "edit: control 1133 of rollout general takes a finite number, not \"nan\"",
         "45"},
        {"edit transform 1102 1e-40", "Width", "edit: control 1102 of rollout transform takes a finite number, not \"1e-40\"" + tiny,
         "10"},
        {"edit transform 1108 -1e-46", "UTile",  // below the smallest subnormal float, yet not 0
         "edit: control 1108 of rollout transform takes a finite number, not \"-1e-46\"" + tiny, "1"},
        {"edit transform 1114 1e-400", "UOffset",  // below the smallest double
         "edit: control 1114 of rollout transform takes a finite number, not \"1e-400\"" + tiny, "0"},
        {"edit transform 1123 0x1p-127", "Angle",
         "edit: control 1123 of rollout transform takes a finite number, not \"0x1p-127\"" + tiny, "0"},
        {"spin transform 1108 1e-40", "UTile", "spin: control 1108 of rollout transform takes a finite number, not \"1e-40\"" + tiny,
         "1"},
        {"spin transform 1115 -1.1e-38", "UOffset",
         "spin: control 1115 of rollout transform takes a finite number, not \"-1.1e-38\"" + tiny, "0"},
        {"edit transform 1102 inf", "Width", "", "1e7"},
        {"edit transform 1102 -infinity", "Width", "", "0.0001"},
        {"edit transform 1108 -1e39", "UTile", "", "-1e7"},
        {"edit transform 1114 1e400", "UOffset", "", "1e7"},
        {"spin transform 1109 3e38", "UTile", "", "1e7"},
        // `spin` takes every number `edit` takes: infinities and values past a float clamp.
        {"spin transform 1102 inf", "Width", "", "1e7"},
        {"spin transform 1102 -inf", "Width", "", "0.0001"},
        {"spin transform 1108 1e39", "UTile", "", "1e7"},
        {"spin transform 1114 -1e300", "UOffset", "", "-1e7"},
        {"spin transform 1102 nan", "Width", "spin: control 1102 of rollout transform takes a finite number, not \"nan\"",
         "10"},
        {"spin transform 1108 1.1754943e-38", "UTile", "", "1.17549435e-38"},
        {"edit transform 1114 1.17549435e-38", "UOffset", "", "1.17549435e-38"},
        {"spin transform 1108 0", "UTile", "", "0"},
        {"edit general 1100 1e-40", "MapCh", "", "1"},
        {"edit general 1100 nan", "MapCh", "edit: control 1100 of rollout general takes a finite number, not \"nan\"",
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream warnings;
        // A fresh runner for each case starts every parameter at its default, so no case sees
        // another's changes.
        kvhost::SessionRunner runner("s.ks", KELVANE_PLUGIN_PATH, warnings);
        for (const std::string& line : {Load(), std::string("open")}) runner.Run(*kvhost::ReadScriptLine(line, 1));
        try {
            runner.Run(*kvhost::ReadScriptLine(c.line, 3));
            EXPECT_EQ(c.refusal, "");
        } catch (const kvhost::ScriptError& e) {
            EXPECT_EQ(e.what(), c.refusal);
            EXPECT_EQ(e.line, 3);
            EXPECT_EQ(e.ExitStatus(), 2);
        }
        EXPECT_NO_THROW(runner.Run(
            *kvhost::ReadScriptLine("expect \"parameters." + std::string(c.param) + "\" == " + c.after, 4)));
        EXPECT_EQ(warnings.str(), "");
    }
    // As `kelvane session` says it.
    for (const char* line : {"edit transform 1102 nan", "spin transform 1108 1e-40"}) {
        const kvtest::CommandRun r = Play(Load() + "open\n" + line + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(Path("s.ks") + ":3: " + std::string(line, 4) + ": control 11", 0), 0u) << r.err;
    }
}

// Lines are counted in 64 bits: a message names a line past the largest int by its whole number.
TEST_F(SessionRun, LineNumbersPastTheLargestInt) {
    Write("s.ks", Load() + "open\nopen\n");
    const int fd = ::open(Path("s.ks").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The count given is the one before the first line, so load is 4294967296, the first open
    // 4294967297 and the second open 4294967298, which is 2 modulo 2^32.
    kvhost::ScriptLines lines(fd, 4294967295);  // 2^32 - 1: a count in 32 bits would name line 2
    std::ostringstream err;
    // PlaySession returns the exit status, 2 for the rule error of the second open, and writes the
    // message to err.
    EXPECT_EQ(kvhost::PlaySession(lines, Path("s.ks"), KELVANE_PLUGIN_PATH, err), 2);
    EXPECT_EQ(err.str(), Path("s.ks") + ":4294967298: open: the modifier is already open\n");
    ::close(fd);
}

}  // namespace
