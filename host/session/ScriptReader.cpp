/*
 * Turns a session script into ScriptCommands. ScriptLines reads the file in 64 KiB pieces, skips a
 * leading three-byte mark and splits lines at LF, CR or CRLF, refusing non-text bytes and overlong
 * lines. ReadScriptLine splits each line into words and looks the first word up in a table of
 * readers built once. That reader takes the rest through a Words cursor, with Options for trailing
 * words, and then nothing may be left. Every form error throws a BadLine ScriptError carrying the
 * line number, with the command word at the front of its message.
 */
#include "host/session/ScriptReader.h"

#include "host/EchoText.h"
#include "host/TextFileRead.h"
#include "host/editing/ControlActions.h"
#include "host/session/ScriptError.h"
#include "host/session/ScriptWords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace kvhost {

namespace {

// A rollout can be named by its word or by its dialog id as text. RolloutName maps an id back to
// its word, or to the number itself when the id is not listed.
constexpr std::pair<const char*, int> kRollouts[] = {
    {"general", 103}, {"chains", 108}, {"group", 109}, {"transform", 110}, {"continuity", 111}};

// The character filter refuses what strtol would accept but a script should not: spaces, hex and
// trailing words. The accepted range is -2147483647 to 2147483647, so -2147483648 fails.
bool ParseInt(const std::string& s, int* out) {
    if (s.empty() || s.find_first_not_of("+-0123456789") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL) return false;
    *out = static_cast<int>(v);
    return true;
}

// The filter keeps out inf, nan, hex and spaces. The bound keeps every value finite as a float.
// 1e39 fails, and 1e-400 fails through ERANGE.
bool ParseReal(const std::string& s, double* out) {
    if (s.empty() || s.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
    *out = v;
    return true;
}

// The words of a line after the command word, taken in order.
class Words {
public:
    Words(std::vector<ScriptWord> words, std::int64_t line) : w_(std::move(words)), line_(line) {}

    // Every message begins with the command word, w_[0].
    [[noreturn]] void Fail(const std::string& what) const {
        throw ScriptError(ScriptError::BadLine, line_, w_[0].text + ": " + what);
    }
    bool More() const { return i_ < w_.size(); }
    const ScriptWord& Peek() const { return w_[i_]; }
    bool PeekIs(const char* s) const { return More() && !Peek().quoted && Peek().text == s; }
    // i_ starts at 1, so the command word is never consumed as an argument.
    const ScriptWord& Next(const std::string& what) {
        if (!More()) Fail("expected " + what);
        return w_[i_++];
    }
    int Int(const std::string& what) {
        const ScriptWord& w = Next(what);
        int v = 0;
        // A quoted word is never a number: "5" in quotes is refused.
        if (w.quoted || !ParseInt(w.text, &v)) Fail("expected " + what + ", not \"" + ClipText(w.text) + "\"");
        return v;
    }
    int IntIn(const std::string& what, int lo, int hi) {
        const int v = Int(what);
        if (v < lo || v > hi) Fail(what + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                                   std::to_string(hi));
        return v;
    }
    double Real(const std::string& what) {
        const ScriptWord& w = Next(what);
        double v = 0;
        if (w.quoted || !ParseReal(w.text, &v)) Fail("expected " + what + ", not \"" + ClipText(w.text) + "\"");
        return v;
    }
    std::string Text(const std::string& what) { return Next(what).text; }
    // A file name: `""` names no file.
    std::string File() {
        std::string path = Text("a file");
        if (path.empty()) Fail("the file name is empty");
        return path;
    }
    // Valid only after a Next, because it reads the word just consumed.
    const ScriptWord& Last() const { return w_[i_ - 1]; }
    void End() const {
        if (More()) Fail("unexpected \"" + ClipText(Peek().text) + "\"");
    }

private:
    std::vector<ScriptWord> w_;
    size_t i_ = 1;
    std::int64_t line_;
};

// Example: 0,3,5 gives {0, 3, 5}, and duplicates are kept. An empty item (0,,5 or 0,), a sign
// (1,-2) or a quoted word fails.
std::vector<int> List(Words& w) {
    const ScriptWord& word = w.Next("a list of indices such as 0,3,5");
    std::vector<int> out;
    size_t pos = 0;
    while (true) {
        const size_t comma = word.text.find(',', pos);
        const std::string item = word.text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int v = 0;
        if (word.quoted || item.find_first_not_of("0123456789") != std::string::npos || !ParseInt(item, &v))
            w.Fail("\"" + ClipText(word.text) + "\" is not a list of indices (such as 0,3,5)");
        out.push_back(v);
        if (comma == std::string::npos) return out;
        pos = comma + 1;
    }
}

// A lone + or - is not an offset. A negative Y is read before this test, so in 10 -20 +3 -4 the
// -20 is Y and only +3 -4 form the offset.
bool IsOffset(const ScriptWord& w) {
    return !w.quoted && w.text.size() > 1 && (w.text[0] == '+' || w.text[0] == '-');
}

// Pixels and offsets stay within a million, far beyond any window, so sums never overflow.
constexpr int kMaxPixel = 1000000;

// Example: face 3 +2 -1 gives a Face point with index 3 and offset (2, -1). 10 20 +5 fails because
// an offset needs both numbers.
ScriptPoint Point(Words& w) {
    ScriptPoint p;
    const ScriptWord& first = w.Next("a point (X Y, face F, edge E or vertex V)");
    if (!first.quoted && (first.text == "face" || first.text == "edge" || first.text == "vertex")) {
        p.kind = first.text == "face" ? ScriptPoint::Face : first.text == "edge" ? ScriptPoint::Edge : ScriptPoint::Vertex;
        p.index = w.Int(first.text + " index");  // checked against the mesh when the line runs
    } else {
        int x = 0;
        if (first.quoted || !ParseInt(first.text, &x))
            w.Fail("expected a point (X Y, face F, edge E or vertex V), not \"" + ClipText(first.text) + "\"");
        if (x < -kMaxPixel || x > kMaxPixel)
            w.Fail("the point's X " + ClipText(first.text) + " is beyond a million pixels");
        p.x = x;
        p.y = w.IntIn("the point's Y", -kMaxPixel, kMaxPixel);
    }
    if (w.More() && IsOffset(w.Peek())) {
        p.dx = w.IntIn("an offset +DX", -kMaxPixel, kMaxPixel);
        if (!w.More() || !IsOffset(w.Peek())) w.Fail("an offset takes two signed numbers: +DX -DY");
        p.dy = w.IntIn("an offset +DY", -kMaxPixel, kMaxPixel);
    }
    return p;
}

// Trailing words: held keys, `in N`, and `steps N` where allowed; each at most once.
void Options(Words& w, ScriptCommand& c, bool keys, bool in, bool steps) {
    // A second in or steps falls through to "unexpected". A repeated key reports "given twice"
    // instead.
    bool seenIn = false, seenSteps = false;
    while (w.More()) {
        const ScriptWord& word = w.Next("");
        bool* flag = word.text == "shift" ? &c.keys.shift
                     : word.text == "ctrl" ? &c.keys.ctrl
                     : word.text == "alt"  ? &c.keys.alt
                                           : nullptr;
        // A quoted shift, ctrl or alt is not a key, and key words are refused outright where keys
        // are not allowed.
        if (!word.quoted && keys && flag) {
            if (*flag) w.Fail(ClipText(word.text) + " is given twice");
            *flag = true;
        } else if (!word.quoted && in && word.text == "in" && !seenIn) {
            c.viewport = w.IntIn("viewport", 0, 3);
            seenIn = true;
        } else if (!word.quoted && steps && word.text == "steps" && !seenSteps) {
            c.steps = w.IntIn("number of steps", 1, 100000);
            seenSteps = true;
        } else {
            w.Fail("unexpected \"" + ClipText(word.text) + "\"");
        }
    }
}

void Rollout(Words& w, ScriptCommand& c) {
    const ScriptWord& r = w.Next("a rollout (general, chains, group, transform, continuity or a dialog id)");
    c.rolloutName = ClipText(r.text);  // for messages only
    c.rollout = RolloutIdFromName(r.text);
    if (c.rollout == 0)
        w.Fail("no rollout \"" + ClipText(r.text) +
               "\" (general, chains, group, transform, continuity, 103, 108 to 111)");
}

// A quoted word names a caption and an unquoted word names an id, with any int accepted as the id.
// An empty caption is refused.
ControlRef Control(Words& w, const std::string& what) {
    const ScriptWord& word = w.Next(what + " (an id or a quoted caption)");
    ControlRef ref;
    if (word.quoted) {
        if (word.text.empty()) w.Fail("an empty caption names no control");
        ref.caption = word.text;
    } else if (!ParseInt(word.text, &ref.id)) {
        w.Fail("expected " + what + " as an id or a quoted caption, not " + ClipText(word.text));
    }
    return ref;
}

// Digits and letters give their uppercase ASCII code: a becomes 65. numpad0 to numpad9 give 0x60
// to 0x69. Fail throws, so the function never runs off its end.
int KeyCode(Words& w, const std::string& name) {
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return name[0];
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    if (name.size() == 7 && name.compare(0, 6, "numpad") == 0 && std::isdigit(static_cast<unsigned char>(name[6])))
        return 0x60 + (name[6] - '0');
    if (name == "escape") return 0x1B;
    w.Fail("no key \"" + ClipText(name) + "\" (a digit, a letter, numpad0 to numpad9 or escape)");
}

// The deepest nesting of arrays and objects an `expect` value may have: its comparison walks the
// value by recursion, one call per level.
constexpr int kMaxExpectDepth = 256;

// Whether JSON text opens more than `limit` arrays or objects inside one another (brackets within
// strings do not count). A plain scan, so that no value that deep is ever parsed or walked.
bool NestedDeeperThan(const std::string& text, int limit) {
    // Example: [[1]] with limit 1 returns true at the second [. A closer with no opener never
    // drives the depth below zero, and unbalanced text answers false and is left for the parser to
    // refuse.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character is skipped
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Examples: quoted abc is the string abc, quoted "" is an empty string, and quoted [1,2] is parsed
// as an array. Unquoted 5, true and null are JSON literals, while unquoted abc fails with a hint
// to quote it.
nlohmann::json ExpectValue(Words& w, const ScriptWord& v) {
    // A quoted word is a string, unless it holds an array or object; an unquoted one is a literal.
    if (v.quoted && (v.text.empty() || (v.text[0] != '[' && v.text[0] != '{'))) return v.text;
    if (NestedDeeperThan(v.text, kMaxExpectDepth))
        w.Fail("the value is nested deeper than " + std::to_string(kMaxExpectDepth) + " levels");
    // Parsing without exceptions yields a discarded value on bad text, which the checks below turn
    // into a BadLine error.
    nlohmann::json j = nlohmann::json::parse(v.text, nullptr, false);
    if (j.is_discarded() && v.quoted) w.Fail("\"" + ClipText(v.text) + "\" is not a JSON array or object");
    if (j.is_discarded())
        w.Fail("\"" + ClipText(v.text) + "\" is not a JSON value (quote a string: \"" + ClipText(v.text) + "\")");
    return j;
}

void Expect(Words& w, ScriptCommand& c) {
    c.expectPath = w.Text("a report path such as parameters.Width");
    if (c.expectPath.empty()) w.Fail("the path is empty");
    c.op = w.Text("==, != or ~=");
    if (c.op != "==" && c.op != "!=" && c.op != "~=") w.Fail("expected ==, != or ~=, not \"" + ClipText(c.op) + "\"");
    const ScriptWord v = w.Next("a value");
    // The value keeps its quotes as written so that messages show it the way the script had it.
    c.valueText = v.quoted ? "\"" + v.text + "\"" : v.text;
    // ~= needs an unquoted number and then a tolerance that is not negative. valueText becomes,
    // for example, 1.5 0.01.
    if (c.op == "~=") {
        double d = 0;
        if (v.quoted || !ParseReal(v.text, &d)) w.Fail("~= compares numbers, not \"" + ClipText(v.text) + "\"");
        c.expectValue = d;
        c.tolerance = w.Real("a tolerance");
        if (c.tolerance < 0) w.Fail("the tolerance is negative");
        c.valueText += " " + w.Last().text;
    } else {
        c.expectValue = ExpectValue(w, v);
    }
}

using Reader = std::function<void(Words&, ScriptCommand&)>;

// The table is built on the first call and shared afterward. A command word missing from it is
// unknown.
const std::map<std::string, Reader>& Readers() {
    static const std::map<std::string, Reader> readers = [] {
        std::map<std::string, Reader> r;
        const auto pathOnly = [](Words& w, ScriptCommand& c) { c.path = w.File(); };
        for (const char* n : {"load", "scene", "save-scene", "report"}) r[n] = pathOnly;
        r["set"] = [](Words& w, ScriptCommand& c) {
            const std::string s = w.Text("NAME=VALUE");
            // The split is at the first '=': a=b=c gives name a and value b=c, and a= gives an
            // empty value. =x is refused.
            const size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) w.Fail("expected NAME=VALUE, not \"" + ClipText(s) + "\"");
            c.setName = s.substr(0, eq);
            c.setValue = s.substr(eq + 1);
        };
        r["level"] = [](Words& w, ScriptCommand& c) {
            c.level = w.Text("object, vertex, edge or face");
            if (c.level != "object" && c.level != "vertex" && c.level != "edge" && c.level != "face")
                w.Fail("expected object, vertex, edge or face, not \"" + ClipText(c.level) + "\"");
        };
        for (const char* n : {"select-faces", "select-edges", "select-verts", "hide-faces", "invisible-edges"})
            r[n] = [](Words& w, ScriptCommand& c) { c.list = List(w); };
        r["node-tm"] = [](Words& w, ScriptCommand& c) {
            // Exactly 12 numbers are read, each cast to float. Another word or too few words
            // fails.
            for (int i = 0; i < 12; ++i) c.numbers.push_back(static_cast<float>(w.Real("12 numbers (rows 0 to 3)")));
        };
        // These commands take no words, and End refuses any that are given.
        for (const char* n : {"collapse", "open", "close", "host-mode"}) r[n] = [](Words&, ScriptCommand&) {};
        r["view"] = [](Words& w, ScriptCommand& c) {
            std::vector<double> n;
            while (w.More()) n.push_back(w.Real("a number"));
            // Ten or thirteen numbers mean a leading viewport. Example: view 1 640 480 45 0 -10 5
            // 0 0 0 gives viewport 1. With nine or twelve numbers the viewport stays -1.
            if (n.size() == 10 || n.size() == 13) {
                if (n[0] != std::floor(n[0]) || n[0] < 0 || n[0] > 3) w.Fail("the viewport is 0 to 3");
                c.viewport = static_cast<int>(n[0]);
                n.erase(n.begin());
            }
            if (n.size() != 9 && n.size() != 12) w.Fail("expected [N] W H FOV EX EY EZ TX TY TZ [UX UY UZ]");
            // After the viewport is removed, n[0] and n[1] are the width and height.
            if (n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]) || n[0] < 1 || n[1] < 1 || n[0] > 16384 ||
                n[1] > 16384)
                w.Fail("the size is whole pixels, 1 to 16384");
            if (n[2] <= 0 || n[2] >= 180) w.Fail("the field of view is between 0 and 180 degrees");
            for (double d : n) c.numbers.push_back(static_cast<float>(d));
        };
        r["active"] = [](Words& w, ScriptCommand& c) { c.viewport = w.IntIn("viewport", 0, 3); };
        r["angle-snap"] = [](Words& w, ScriptCommand& c) {
            // An unquoted off leaves snapDegrees empty, which means snapping is off.
            if (w.PeekIs("off")) {
                w.Next("");
                return;
            }
            const double d = w.Real("degrees or off");
            if (d <= 0) w.Fail("the angle is positive");
            c.snapDegrees = static_cast<float>(d);
        };
        r["key"] = [](Words& w, ScriptCommand& c) {
            c.keyName = w.Text("a key");
            c.key = KeyCode(w, c.keyName);
            Options(w, c, true, false, false);
        };
        const auto pointLine = [](Words& w, ScriptCommand& c) {
            c.p1 = Point(w);
            Options(w, c, true, true, false);
        };
        // Single-point mouse lines accept held keys and `in N` but not steps.
        for (const char* n : {"move", "click", "dblclick", "rclick", "press", "release"}) r[n] = pointLine;
        r["drag-to"] = [](Words& w, ScriptCommand& c) {
            c.p1 = Point(w);
            Options(w, c, true, true, true);
        };
        // drag reads two points, while drag-to reads only its end point. Both accept steps from 1
        // to 100000.
        r["drag"] = [](Words& w, ScriptCommand& c) {
            c.p1 = Point(w);
            c.p2 = Point(w);
            Options(w, c, true, true, true);
        };
        // abort accepts only `in N`.
        r["abort"] = [](Words& w, ScriptCommand& c) { Options(w, c, false, true, false); };
        const auto controlLine = [](Words& w, ScriptCommand& c) {
            Rollout(w, c);
            c.control = Control(w, "a control");
            Options(w, c, true, false, false);
        };
        r["button"] = controlLine;
        r["check"] = controlLine;
        r["spin"] = [](Words& w, ScriptCommand& c) {
            Rollout(w, c);
            c.control = Control(w, "a spinner");
            // Every number an edit takes, nan and infinities too: the spinner clamps or refuses it.
            const ScriptWord& v = w.Next("a value");
            // Every number an edit would take is accepted here, including nan and infinities. The
            // text is kept as written.
            if (v.quoted || !ParseTypedNumber(v.text, c.value))
                w.Fail("expected a value, not \"" + ClipText(v.text) + "\"");
            c.text = v.text;
        };
        r["edit"] = [](Words& w, ScriptCommand& c) {
            Rollout(w, c);
            c.control = Control(w, "an edit");
            c.text = w.Text("the text");
        };
        r["tool"] = [](Words& w, ScriptCommand& c) {
            Rollout(w, c);
            c.control = Control(w, "a tool bar");
            c.button = w.Int("a button id");
            Options(w, c, true, false, false);
        };
        r["save"] = [](Words& w, ScriptCommand& c) {
            c.path = w.File();
            // The channel is optional, from 1 to 99, and only an unquoted channel word introduces
            // it.
            if (w.PeekIs("channel")) {
                w.Next("");
                c.channel = w.IntIn("channel", 1, 99);
            }
        };
        r["snapshot"] = [](Words& w, ScriptCommand& c) {
            c.path = w.File();
            Options(w, c, false, true, false);
        };
        r["expect"] = Expect;
        return r;
    }();
    return readers;
}

}  // namespace

// Only a descriptor this object opened itself is closed.
ScriptLines::~ScriptLines() {
    if (owned_) ::close(fd_);
}

std::unique_ptr<ScriptLines> ScriptLines::Open(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open the script";
        return nullptr;
    }
    // The object owns the descriptor before the folder check, so returning null closes it through
    // the destructor.
    std::unique_ptr<ScriptLines> lines(new ScriptLines(fd));
    lines->owned_ = true;
    struct stat st {};
    // A folder opens read-only without error and is refused here. When fstat fails the script is
    // accepted, and any read error surfaces in Fill.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        *why = "cannot read the script: it is a folder";
        return nullptr;
    }
    return lines;
}

// Once every byte is consumed the buffer is emptied so it does not grow. Unread bytes, such as
// part of the mark, are kept and the new piece is appended. The answer is false at end of file.
bool ScriptLines::Fill() {
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    const long got = ReadAppend(fd_, buffer_, kPiece);
    // errno is saved right after the read, before building the message can change it.
    const int error = errno;
    if (got < 0)
        throw ScriptError(ScriptError::BadFile, 0, std::string("cannot read the script: ") + std::strerror(error));
    return got > 0;
}

bool ScriptLines::Next(std::string& line, std::int64_t& number) {
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    if (!started_) {
        started_ = true;
        // The mark may arrive in pieces; bytes that stop matching it are the first line's.
        while (buffer_.size() < 3 && buffer_.compare(0, std::string::npos, kMark, buffer_.size()) == 0 && Fill()) {
        }
        // Only a full match of the mark is skipped. A two-byte file that matches its start keeps
        // those bytes as the first line.
        if (buffer_.compare(0, 3, kMark) == 0) at_ = 3;
    }
    line.clear();
    const std::int64_t current = line_ + 1;
    bool any = false;  // a byte of this line (or its end) was read
    while (true) {
        if (at_ == buffer_.size() && !Fill()) {
            // At end of file a line with no bytes is no line. A last line without an end still
            // counts.
            if (!any) return false;
            break;
        }
        const char c = buffer_[at_++];
        // A CR ends the line and swallows one following LF, even when that LF arrives on the next
        // call. a CR LF b gives a and b, while a CR CR gives a and an empty line.
        if (skipLF_) {
            skipLF_ = false;
            if (c == '\n') continue;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            skipLF_ = true;
            break;
        }
        if (IsNonTextByte(static_cast<unsigned char>(c)))
            throw ScriptError(ScriptError::BadLine, current,
                              "not a session script: it holds the byte " + ByteHex(static_cast<unsigned char>(c)));
        // The length is checked before the byte is appended, so a line holds at most
        // kMaxScriptLineBytes bytes.
        if (line.size() == kMaxScriptLineBytes)
            throw ScriptError(ScriptError::BadLine, current,
                              "the line is longer than 1 MiB (" + std::to_string(kMaxScriptLineBytes) + " bytes)");
        line += c;
    }
    line_ = current;
    number = current;
    return true;
}

int RolloutIdFromName(const std::string& name) {
    for (const auto& [n, id] : kRollouts)
        if (name == n || name == std::to_string(id)) return id;
    return 0;
}

std::string RolloutName(int dialogId) {
    for (const auto& [n, id] : kRollouts)
        if (id == dialogId) return n;
    return std::to_string(dialogId);
}

std::optional<ScriptCommand> ReadScriptLine(const std::string& line, std::int64_t lineNumber) {
    std::vector<ScriptWord> words = SplitScriptLine(line, lineNumber);
    // A line that yields no words is no command.
    if (words.empty()) return std::nullopt;
    ScriptCommand c;
    c.line = lineNumber;
    c.name = words[0].text;
    const auto& readers = Readers();
    // A quoted first word is never a command, even when its text names one.
    const auto it = words[0].quoted ? readers.end() : readers.find(c.name);
    if (it == readers.end())
        throw ScriptError(ScriptError::BadLine, lineNumber, "unknown command \"" + ClipText(c.name) + "\"");
    Words w(std::move(words), lineNumber);
    it->second(w, c);
    // Words left after the reader are refused as unexpected.
    w.End();
    return c;
}

}  // namespace kvhost
