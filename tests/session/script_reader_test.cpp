// The script reader: a table of good lines and what they read as, and a table of bad lines and
// the message each gives; the lines of a script as line ends, a byte-order mark and bytes that are
// no script text cut them.
#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvhost::ReadScriptLine;
using kvhost::ScriptCommand;
using kvhost::ScriptError;
using kvhost::ScriptPoint;

// A line the reader must accept, with a function that sets the fields expected beyond the line
// number and command word.
struct GoodLine {
    const char* line;
    std::function<void(ScriptCommand&)> fill;  // sets what the line holds beyond its command word
};

// Px makes a point given in pixels; At makes a point on the indexed face, vertex or edge. Both
// take optional offsets.
ScriptPoint Px(int x, int y, int dx = 0, int dy = 0) { return {ScriptPoint::Pixel, x, y, 0, dx, dy}; }
ScriptPoint At(ScriptPoint::Kind k, int i, int dx = 0, int dy = 0) { return {k, 0, 0, i, dx, dy}; }

TEST(ScriptReader, ReadsEveryFormOfLine) {
    // Comments after # are dropped, and quotes keep blanks in one word. "set Name=" gives an empty
    // value and "1e2" reads as 100. A view line takes 9 numbers, or 13 with a leading viewport.
    // Key letters are stored upper-case while keyName keeps the letter as typed, and trailing
    // words such as ctrl alt shift set the modifier keys.
    const GoodLine cases[] = {
        {"load \"my mesh.obj\"  # a comment", [](ScriptCommand& c) { c.path = "my mesh.obj"; }},
        {"set \"Weld treshold=0.5\"", [](ScriptCommand& c) { c.setName = "Weld treshold", c.setValue = "0.5"; }},
        {"set Name=", [](ScriptCommand& c) { c.setName = "Name"; }},
        {"level face", [](ScriptCommand& c) { c.level = "face"; }},
        {"select-faces 0,3,12", [](ScriptCommand& c) { c.list = {0, 3, 12}; }},
        {"node-tm 1 0 0 0 1 0 0 0 1 2.5 -1 1e2",
         [](ScriptCommand& c) { c.numbers = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5f, -1, 100}; }},
        {"view 320 200 60 0 -5 5 0 0 0", [](ScriptCommand& c) { c.numbers = {320, 200, 60, 0, -5, 5, 0, 0, 0}; }},
        {"view 2 320 200 60 0 -5 5 0 0 0 0 1 0",
         [](ScriptCommand& c) { c.viewport = 2, c.numbers = {320, 200, 60, 0, -5, 5, 0, 0, 0, 0, 1, 0}; }},
        {"angle-snap 7.5", [](ScriptCommand& c) { c.snapDegrees = 7.5f; }},
        {"angle-snap off", [](ScriptCommand&) {}},
        {"key 3", [](ScriptCommand& c) { c.key = '3'; c.keyName = std::string("3");  /* g++ 12 -O3 -Wrestrict on a one-byte assign */ }},
        {"key q ctrl alt shift",
         [](ScriptCommand& c) { c.key = 'Q', c.keyName = "q", c.keys = {true, true, true}; }},
        {"key numpad7", [](ScriptCommand& c) { c.key = 0x67, c.keyName = "numpad7"; }},
        {"key escape", [](ScriptCommand& c) { c.key = 0x1B, c.keyName = "escape"; }},
        {"click 10 -20", [](ScriptCommand& c) { c.p1 = Px(10, -20); }},
        {"click face 3 +2 -1 shift in 1",
         [](ScriptCommand& c) { c.p1 = At(ScriptPoint::Face, 3, 2, -1), c.keys.shift = true, c.viewport = 1; }},
        {"move vertex 0 in 3 alt", [](ScriptCommand& c) { c.p1 = At(ScriptPoint::Vertex, 0), c.viewport = 3, c.keys.alt = true; }},
        {"drag-to edge 4 steps 5", [](ScriptCommand& c) { c.p1 = At(ScriptPoint::Edge, 4), c.steps = 5; }},
        {"drag 1 2 +0 +0 face 1 steps 3 ctrl",
         [](ScriptCommand& c) { c.p1 = Px(1, 2), c.p2 = At(ScriptPoint::Face, 1), c.steps = 3, c.keys.ctrl = true; }},
        {"abort in 2", [](ScriptCommand& c) { c.viewport = 2; }},
        {"button general \"Get UV from face\" shift",
         [](ScriptCommand& c) {
             // A rollout word maps to its number, general to 103, and a quoted caption chooses the
             // control by caption instead of by id.
             c.rollout = 103, c.rolloutName = "general", c.control.caption = "Get UV from face", c.keys.shift = true;
         }},
        {"check 110 1021", [](ScriptCommand& c) { c.rollout = 110, c.rolloutName = "110", c.control.id = 1021; }},
        {"spin group \"Width\" -2.5",
         [](ScriptCommand& c) { c.rollout = 109, c.rolloutName = "group", c.control.caption = "Width", c.value = -2.5, c.text = "-2.5"; }},
        {"edit chains 1200 \"two words\"",
         [](ScriptCommand& c) { c.rollout = 108, c.rolloutName = "chains", c.control.id = 1200, c.text = "two words"; }},
        {"tool continuity 1300 4 alt",
         [](ScriptCommand& c) {
             // The number after the control id is the button, 4, and a modifier may still follow
             // it.
             c.rollout = 111, c.rolloutName = "continuity", c.control.id = 1300, c.button = 4, c.keys.alt = true;
         }},
        {"save out.obj channel 3", [](ScriptCommand& c) { c.path = "out.obj", c.channel = 3; }},
        {"snapshot a.svg in 1", [](ScriptCommand& c) { c.path = "a.svg", c.viewport = 1; }},
        {"expect \"parameters.Chain on\" == true",
         [](ScriptCommand& c) { c.expectPath = "parameters.Chain on", c.op = "==", c.valueText = "true", c.expectValue = true; }},
        {"expect editing.cursor != \"arrow\"",
         [](ScriptCommand& c) { c.expectPath = "editing.cursor", c.op = "!=", c.valueText = "\"arrow\"", c.expectValue = "arrow"; }},
        {"expect editing.mode_stack == [\"base\",\"plugin\"]",
         [](ScriptCommand& c) {
             // valueText keeps the value as written, while expectValue holds it parsed as JSON.
             c.expectPath = "editing.mode_stack", c.op = "==", c.valueText = "[\"base\",\"plugin\"]";
             c.expectValue = nlohmann::json::parse("[\"base\",\"plugin\"]");
         }},
        {"expect parameters.Width ~= 2 0.01",
         [](ScriptCommand& c) { c.expectPath = "parameters.Width", c.op = "~=", c.valueText = "2 0.01", c.expectValue = 2.0, c.tolerance = 0.01; }},
    };
    for (const GoodLine& g : cases) {
        SCOPED_TRACE(g.line);
        ScriptCommand want;
        want.line = 7;
        want.name = std::string(g.line).substr(0, std::string(g.line).find(' '));
        g.fill(want);
        const auto got = ReadScriptLine(g.line, 7);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, want);
    }
}

// Blank lines, lines of only blanks and tabs, and comment lines, even indented ones, read as an
// empty optional rather than an error.
TEST(ScriptReader, BlankAndCommentLinesReadAsNothing) {
    for (const char* line : {"", "   \t", "# load x.obj", "   #open"}) EXPECT_FALSE(ReadScriptLine(line, 1)) << line;
}

TEST(ScriptReader, BadLinesSayWhatIsWrong) {
    // A quoted command word is still looked up as a command and refused. Ranges checked include
    // viewports 0 to 3, coordinates and offsets within plus or minus a million, steps 1 to 100000,
    // channels 1 to 99 and view sizes 1 to 16384.
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"\"open\"", "unknown command \"open\""},
        {"load \"a.obj", "a quote is not closed"},
        {"set \"Weld treshold\"=0.5", "a blank must follow a closing quote"},
        {"load", "load: expected a file"},
        {"open now", "open: unexpected \"now\""},
        {"set Width", "set: expected NAME=VALUE, not \"Width\""},
        {"level faces", "level: expected object, vertex, edge or face, not \"faces\""},
        {"select-faces 1,,2", "select-faces: \"1,,2\" is not a list of indices (such as 0,3,5)"},
        {"select-faces -1", "select-faces: \"-1\" is not a list of indices (such as 0,3,5)"},
        {"node-tm 1 0 0", "node-tm: expected 12 numbers (rows 0 to 3)"},
        {"node-tm 1 0 0 0 1 0 0 0 1 0 0 nan", "node-tm: expected 12 numbers (rows 0 to 3), not \"nan\""},
        {"view 640 480 45 1 1 1", "view: expected [N] W H FOV EX EY EZ TX TY TZ [UX UY UZ]"},
        {"view 4 640 480 45 1 1 1 0 0 0", "view: the viewport is 0 to 3"},
        {"view 640.5 480 45 1 1 1 0 0 0", "view: the size is whole pixels, 1 to 16384"},
        {"view 640 480 180 1 1 1 0 0 0", "view: the field of view is between 0 and 180 degrees"},
        {"active 4", "active: viewport 4 is outside 0 to 3"},
        {"angle-snap 0", "angle-snap: the angle is positive"},
        {"key f1", "key: no key \"f1\" (a digit, a letter, numpad0 to numpad9 or escape)"},
        {"key 1 shift shift", "key: shift is given twice"},
        {"click 10", "click: expected the point's Y"},
        {"click face x", "click: expected face index, not \"x\""},
        {"click 1 2 +3", "click: an offset takes two signed numbers: +DX -DY"},
        {"click 1 2000000", "click: the point's Y 2000000 is outside -1000000 to 1000000"},
        {"click -2000000 1", "click: the point's X -2000000 is beyond a million pixels"},
        {"click face 1 +1 -2000000", "click: an offset +DY -2000000 is outside -1000000 to 1000000"},
        {"click 1 2 steps 3", "click: unexpected \"steps\""},
        {"click 1 2 in 5", "click: viewport 5 is outside 0 to 3"},
        {"drag-to 1 2 steps 0", "drag-to: number of steps 0 is outside 1 to 100000"},
        {"abort shift", "abort: unexpected \"shift\""},
        {"button panel 1001", "button: no rollout \"panel\" (general, chains, group, transform, continuity, 103, 108 to 111)"},
        {"button general Cut", "button: expected a control as an id or a quoted caption, not Cut"},
        {"spin general 1001 wide", "spin: expected a value, not \"wide\""},
        {"tool chains 1 \"2\"", "tool: expected a button id, not \"2\""},
        {"save out.obj channel 0", "save: channel 0 is outside 1 to 99"},
        // An empty file name names no file, in every line that takes one.
        {"load \"\"", "load: the file name is empty"},
        {"scene \"\"", "scene: the file name is empty"},
        {"save \"\" channel 2", "save: the file name is empty"},
        {"save-scene \"\"", "save-scene: the file name is empty"},
        {"report \"\"", "report: the file name is empty"},
        {"snapshot \"\" in 1", "snapshot: the file name is empty"},
        {"expect a.b = 1", "expect: expected ==, != or ~=, not \"=\""},
        {"expect a.b == arrow", "expect: \"arrow\" is not a JSON value (quote a string: \"arrow\")"},
        {"expect a.b ~= \"1\" 0.1", "expect: ~= compares numbers, not \"1\""},
        {"expect a.b ~= 1", "expect: expected a tolerance"},
        {"expect a.b ~= 1 -0.1", "expect: the tolerance is negative"},
        {"expect a.b == \"[1,\"", "expect: \"[1,\" is not a JSON array or object"},
    };
    // Each bad line must throw ScriptError carrying the line number passed in and exit status 2; a
    // line that reads without throwing fails the case.
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        try {
            ReadScriptLine(line, 4);
            ADD_FAILURE() << "read without an error";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), message);
            EXPECT_EQ(e.line, 4);
            EXPECT_EQ(e.ExitStatus(), 2);
        }
    }
}

// An `expect` value is refused when the line is read if its arrays and objects nest deeper than
// 256 levels, however it is written; brackets inside its strings do not count.
TEST(ScriptReader, ExpectValuesNestAtMost256Levels) {
    // Wraps inner in the given number of bracket pairs: nested(2) is "[[1]]".
    const auto nested = [](int levels, const std::string& inner = "1") {
        return std::string(levels, '[') + inner + std::string(levels, ']');
    };
    std::string objects = "1";
    // Builds 257 levels of {"a":...} around 1, so objects alone go one level too deep.
    for (int i = 0; i < 257; ++i) objects = "{\"a\":" + objects + "}";
    const std::string head = "expect parameters.Width == ";
    // The deepest value a line can hold: one of 1 MiB.
    const int deepest = static_cast<int>((kvhost::kMaxScriptLineBytes - head.size()) / 2);
    const struct {
        std::string value;
        bool refused;
    } cases[] = {
        {nested(256), false},
        {"\"" + nested(256) + "\"", false},
        {nested(255, "{\"a\":[]}") , true},
        {nested(1, "\"" + std::string(300, '[') + "\""), false},
        {nested(1, "\"\\\"" + std::string(300, '{') + "\""), false},  // an escaped quote ends no string
        {nested(257), true},
        {"\"" + nested(257) + "\"", true},
        {objects, true},
        {std::string(257, '['), true},  // not even JSON: its depth is told first
        {nested(deepest, ""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 60) + " (" + std::to_string(c.value.size()) + " bytes)");
        try {
            const auto command = ReadScriptLine(head + c.value, 9);
            EXPECT_FALSE(c.refused);
            ASSERT_TRUE(command);
            // An accepted value is kept as valueText exactly as written.
            EXPECT_EQ(command->valueText, c.value);
        } catch (const ScriptError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            // Every refusal gives the same message, whatever form the value takes.
            EXPECT_EQ(std::string(e.what()), "expect: the value is nested deeper than 256 levels");
            EXPECT_EQ(e.line, 9);
            EXPECT_EQ(e.ExitStatus(), 2);
        }
    }
    // Checks that the deepest case is one byte short of kMaxScriptLineBytes, so it tests depth,
    // not line length.
    EXPECT_EQ(head.size() + 2 * deepest, kvhost::kMaxScriptLineBytes - 1);
}

// The lines a script's bytes give, read through a file, up to the error that stops them (empty
// when none does): "LINE: message".
struct ReadLines {
    // The lines read, in order, and the error that stopped them as "LINE: message", or empty when
    // none did.
    std::vector<std::string> lines;
    std::string error;
};
// Writes the bytes to a temporary file named with the process id and reads it back through
// ScriptLines. It checks that lines are numbered 1, 2, 3 in turn, and removes the file before
// returning.
ReadLines LinesOf(const std::string& bytes) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kelvane_script_lines_" + std::to_string(::getpid()) + ".ks");
    std::ofstream(file, std::ios::binary) << bytes;
    std::string why;
    const std::unique_ptr<kvhost::ScriptLines> in = kvhost::ScriptLines::Open(file.string(), &why);
    // If opening fails, in is null and the loop never runs, so the result is empty and the test is
    // marked failed.
    EXPECT_TRUE(in) << why;
    ReadLines out;
    std::string line;
    std::int64_t number = 0;
    try {
        // A ScriptError thrown by Next ends the loop and keeps the lines read before it.
        while (in && in->Next(line, number)) {
            out.lines.push_back(line);
            EXPECT_EQ(number, static_cast<std::int64_t>(out.lines.size()));
        }
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.ExitStatus(), 2);
        out.error = std::to_string(e.line) + ": " + e.what();
    }
    std::filesystem::remove(file);
    return out;
}

TEST(ScriptLines, LineEndsAndByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    // \n, \r\n and a lone \r each end a line, and a last line needs no ending. "a\n\r\n" reads as
    // "a" and then one empty line, because \r\n is a single ending. Tab and form feed stay in the
    // line, a mark alone gives no lines, and a line of exactly 1 MiB is accepted.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\rb\n\nc", {"a", "", "b", "", "c"}},
        {"a\n\r\n", {"a", ""}},
        {"\f\tx y\n", {"\f\tx y"}},
        {"\xE9t\xE9\x80\xFF\n", {"\xE9t\xE9\x80\xFF"}},  // bytes of 0x80 and above are text
        {mark, {}},
        {mark + "load x\rsave y", {"load x", "save y"}},
        {mark + mark + "x", {mark + "x"}},        // one mark is skipped, before the first line only
        {"a\n" + mark + "b", {"a", mark + "b"}},
        {"\xEF\xBBx\n", {"\xEF\xBBx"}},          // not a whole mark
        {std::string(1 << 20, 'x') + "\r\n", {std::string(1 << 20, 'x')}},
    };
    for (const auto& [bytes, lines] : cases) {
        SCOPED_TRACE(bytes.substr(0, 40));
        const ReadLines got = LinesOf(bytes);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.lines, lines);
    }
}

// The lines before a byte that is no script text are handed on; the line holding it is not.
TEST(ScriptLines, StopAtTheLineThatIsNoScriptText) {
    // huge is exactly 1<<20 bytes, the longest line accepted; huge plus "y" is one byte over.
    const std::string huge(1 << 20, 'x');
    const struct {
        std::string bytes;
        std::vector<std::string> before;
        std::string error;
    } cases[] = {
        {std::string("a\nb\n\0c\n", 7), {"a", "b"}, "3: not a session script: it holds the byte 0x00"},
        {"a\r\nb\x1B\n", {"a"}, "2: not a session script: it holds the byte 0x1B"},
        {"a\rb\r\x7F", {"a", "b"}, "3: not a session script: it holds the byte 0x7F"},
        {"\xEF\xBB\xBF\x01", {}, "1: not a session script: it holds the byte 0x01"},
        {"a\n\x0B", {"a"}, "2: not a session script: it holds the byte 0x0B"},
        {huge + "\n" + huge + "y\n", {huge}, "2: the line is longer than 1 MiB (1048576 bytes)"},
        {"a\r" + huge + "y", {"a"}, "2: the line is longer than 1 MiB (1048576 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        const ReadLines got = LinesOf(c.bytes);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.lines, c.before);
    }
}

// Lines are counted in 64 bits: started just below the largest int, the numbers of lines, of a
// line's error and of a byte's that stops the script go on past it.
TEST(ScriptLines, CountPastTheLargestInt) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kelvane_script_count_" + std::to_string(::getpid()) + ".ks");
    std::ofstream(file, std::ios::binary) << "a\nopen now\n\x01\n";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    constexpr std::int64_t kMaxInt = 2147483647;
    // The second argument is the count of lines already read, so the first line read is numbered
    // kMaxInt.
    kvhost::ScriptLines in(fd, kMaxInt - 1);
    std::string line;
    std::int64_t number = 0;
    ASSERT_TRUE(in.Next(line, number));
    EXPECT_EQ(number, kMaxInt);
    ASSERT_TRUE(in.Next(line, number));
    EXPECT_EQ(number, kMaxInt + 1);
    try {
        // The error for "open now" carries the 64-bit line number kMaxInt + 1.
        ReadScriptLine(line, number);
        ADD_FAILURE() << "read without an error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, kMaxInt + 1);
    }
    try {
        // The line holding 0x01 is numbered kMaxInt + 2, past the largest int, and the error
        // carries that number.
        in.Next(line, number);
        ADD_FAILURE() << "the byte 0x01 was read as text";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, kMaxInt + 2);
    }
    ::close(fd);
    std::filesystem::remove(file);
}

}  // namespace
