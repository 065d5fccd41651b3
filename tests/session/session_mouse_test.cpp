// The mouse lines of a session send exactly the messages of the language, at the right pixels,
// with the keys held and to the right viewport: a recording command mode on top of the stack
// logs what arrives.
#include "host/session/ScriptReader.h"
#include "host/session/SessionRunner.h"
#include "sdk/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Logs every mouse message as "NAME X,Y" plus " shift" / " vpN" when the key is held or the
// message went to another viewport than 0.
class RecordingMode : public CommandMode, public MouseCallBack {
public:
    // The runtime reference is used only in proc, to tell which viewport window a message was sent
    // to.
    explicit RecordingMode(kvhost::EditingRuntime& rt) : rt_(rt) {}
    int Class() override { return MODIFY_COMMAND; }
    int ID() override { return 0x7E57; }
    // Asking for one point and handing back this object routes every mouse message of the
    // session's lines into proc below.
    MouseCallBack* MouseProc(int* numPoints) override {
        *numPoints = 1;
        return this;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return nullptr; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override {}
    void ExitMode() override {}
    // Message numbers missing from the name table are logged as decimal. The shift and ctrl tags
    // come before any viewport tag, and viewport 0 never gets a tag because the loop starts at 1,
    // so a click in viewport 2 logs "free 1,1 vp2; point 1,1 vp2".
    int proc(HWND hwnd, int msg, int, int, IPoint2 m) override {
        static const std::map<int, std::string> names = {{MOUSE_FREEMOVE, "free"}, {MOUSE_POINT, "point"},
                                                          {MOUSE_MOVE, "move"},     {MOUSE_DBLCLICK, "dbl"},
                                                          {MOUSE_PROPCLICK, "prop"}, {MOUSE_ABORT, "abort"}};
        std::string line = (names.count(msg) ? names.at(msg) : std::to_string(msg)) + " " + std::to_string(m.x) + "," +
                           std::to_string(m.y);
        if (GetKeyState(VK_SHIFT) < 0) line += " shift";
        if (GetKeyState(VK_CONTROL) < 0) line += " ctrl";
        for (int v = 1; v < rt_.ViewportCount(); ++v)
            if (hwnd == rt_.ViewportWindow(v)) line += " vp" + std::to_string(v);
        // Entries are joined with "; ", with no separator before the first, which is what the
        // expected strings of the tests spell out.
        log += (log.empty() ? "" : "; ") + line;
        return TRUE;
    }
    std::string log;

private:
    kvhost::EditingRuntime& rt_;
};

class SessionMouse : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the file name keeps test processes that run at the same time from
        // writing the same mesh file.
        mesh_ = std::filesystem::temp_directory_path() / ("kelvane_mouse_" + std::to_string(::getpid()) + ".obj");
        // A 2 by 1 quad on z = 0. The named-point test relies on its coordinates: face 0 is
        // centred at (1, 0.5, 0), and vertex 2 is (2, 1, 0).
        std::ofstream(mesh_) << "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\n";
        runner_ = std::make_unique<kvhost::SessionRunner>("t.session", KELVANE_PLUGIN_PATH, warnings_);
        Line("load " + mesh_.string());
        mode_ = std::make_unique<RecordingMode>(*runner_->CurrentRuntime());
        // The mode sits on top of the command-mode stack, so the mouse messages of later lines
        // reach it.
        runner_->CurrentRuntime()->PushCommandMode(mode_.get());
    }
    void TearDown() override {
        // The mode is taken off the runtime's stack while the runtime still exists; mode_ itself
        // is destroyed only after TearDown returns.
        runner_->CurrentRuntime()->DeleteMode(mode_.get());
        runner_.reset();
        std::filesystem::remove(mesh_);
    }
    // line_ is incremented before use, so the first line read is numbered 1 and numbers keep
    // rising across every Play of one test.
    void Line(const std::string& text) { runner_->Run(*kvhost::ReadScriptLine(text, ++line_)); }
    // Plays the lines and answers the log they made.
    std::string Play(const std::string& lines) {
        // Clearing the log first makes each Play return only the messages of its own lines.
        mode_->log.clear();
        std::istringstream in(lines);
        for (std::string l; std::getline(in, l);) Line(l);
        return mode_->log;
    }

    std::filesystem::path mesh_;
    std::ostringstream warnings_;
    std::unique_ptr<kvhost::SessionRunner> runner_;
    std::unique_ptr<RecordingMode> mode_;
    int line_ = 0;
};

// All cases share one fixture, so session state carries from case to case: "active 3" stays in
// force until the next case begins with "active 0". Steps are spread evenly and truncated toward
// zero, so drag-to 10 -5 steps 3 from 0,0 gives 3,-1 then 6,-3 then 10,-5.
TEST_F(SessionMouse, EachLineSendsItsMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {"move 10 20", "free 10,20"},
        {"click 10 20 shift", "free 10,20 shift; point 10,20 shift"},
        {"dblclick 5 6 ctrl", "free 5,6 ctrl; point 5,6 ctrl; free 5,6 ctrl; dbl 5,6 ctrl"},
        {"rclick 5 6", "free 5,6; prop 5,6"},
        {"press 0 0\ndrag-to 10 -5 steps 3\nrelease 10 -5", "free 0,0; move 3,-1; move 6,-3; move 10,-5; point 10,-5"},
        {"press 0 0\nrelease 4 4", "free 0,0; move 4,4; point 4,4"},
        {"press 0 0\ndrag-to 4 4\ndrag-to -2 4 steps 2 shift\nrelease -2 4",
         "free 0,0; move 4,4; move 1,4 shift; move -2,4 shift; point -2,4"},
        {"drag 1 1 7 1 steps 2", "free 1,1; move 4,1; move 7,1; point 7,1"},
        {"drag 1 1 1 1", "free 1,1; move 1,1; point 1,1"},
        {"press 2 2\nabort", "free 2,2; abort 2,2"},
        {"press 2 2\ndrag-to 3 3\nkey escape", "free 2,2; move 3,3; abort 3,3"},
        {"click 1 1 in 2", "free 1,1 vp2; point 1,1 vp2"},
        {"active 3\nclick 1 1\nclick 2 2 in 0", "free 1,1 vp3; point 1,1 vp3; free 2,2; point 2,2"},
        {"active 0\npress 1 1 in 1\nrelease 1 1 in 1", "free 1,1 vp1; point 1,1 vp1"},
    };
    // SCOPED_TRACE puts the script of a failing case into the failure message.
    for (const auto& [lines, log] : cases) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(Play(lines), log);
    }
}

// Each name stands for a model point projected in viewport 0, with the optional offsets added in
// pixels. Edge 0 is the midpoint (1, 0, 0) of vertices 0 and 1.
TEST_F(SessionMouse, NamedPointsAreProjectedPixelsPlusTheOffset) {
    kvhost::EditingRuntime& rt = *runner_->CurrentRuntime();
    const auto pixel = [&](const Point3& p, int dx, int dy) {
        const IPoint2 q = *rt.ProjectPoint(0, p);
        return std::to_string(q.x + dx) + "," + std::to_string(q.y + dy);
    };
    EXPECT_EQ(Play("move face 0"), "free " + pixel(Point3(1, 0.5, 0), 0, 0));
    EXPECT_EQ(Play("move edge 0 +3 -2"), "free " + pixel(Point3(1, 0, 0), 3, -2));
    EXPECT_EQ(Play("move vertex 2 -1 +0"), "free " + pixel(Point3(2, 1, 0), -1, 0));
    // The node's transform moves the points.
    Line("node-tm 1 0 0 0 1 0 0 0 1 0 0 1");
    EXPECT_EQ(Play("move vertex 0"), "free " + pixel(Point3(0, 0, 1), 0, 0));
}

}  // namespace
