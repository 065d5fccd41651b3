// The window's mouse buttons turned into the runtime's messages: the sequences must be the ones a
// session's mouse lines send, with the double click's time and distance limits.
#include "window/ViewportMouse.h"

#include "sdk/CommandMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sent {
    int msg;
    int x, y;
    bool shift;
    bool operator==(const Sent&) const = default;
};

class ViewportMouseTest : public ::testing::Test {
protected:
    std::vector<Sent> sent;
    kvwindow::ViewportMouse mouse{
        [this](int msg, IPoint2 p, kvhost::HeldKeys k) { sent.push_back({msg, p.x, p.y, k.shift}); }};
    const kvhost::HeldKeys none{};
};

TEST_F(ViewportMouseTest, ClicksDragsAndRightClicksSendTheSessionsSequences) {
    mouse.Move({5, 6}, none);
    mouse.LeftPress({10, 20}, 1.0, none);
    mouse.LeftRelease({10, 20}, none);
    EXPECT_EQ(sent, (std::vector<Sent>{{MOUSE_FREEMOVE, 5, 6, false}, {MOUSE_FREEMOVE, 10, 20, false},
                                       {MOUSE_POINT, 10, 20, false}}));
    sent.clear();
    // A drag: moves while held (none for a motion that stays put), then a move to where the
    // button comes up and the point.
    const kvhost::HeldKeys shift{true, false, false};
    mouse.LeftPress({30, 30}, 5.0, shift);
    mouse.Move({31, 30}, shift);
    mouse.Move({31, 30}, shift);
    mouse.LeftRelease({40, 35}, shift);
    EXPECT_EQ(sent, (std::vector<Sent>{{MOUSE_FREEMOVE, 30, 30, true}, {MOUSE_MOVE, 31, 30, true},
                                       {MOUSE_MOVE, 40, 35, true}, {MOUSE_POINT, 40, 35, true}}));
    sent.clear();
    mouse.RightPress({7, 8}, none);
    EXPECT_EQ(sent, (std::vector<Sent>{{MOUSE_FREEMOVE, 7, 8, false}, {MOUSE_PROPCLICK, 7, 8, false}}));
}

TEST_F(ViewportMouseTest, ASecondPressWithin500MsAnd4PixelsIsADoubleClick) {
    struct Case {
        double secondTime;
        IPoint2 secondAt;
        bool isDouble;
    };
    const Case cases[] = {
        {1.3, {14, 16}, true},    // 300 ms, 4 pixels each way
        {1.5, {10, 20}, true},    // exactly 500 ms
        {1.6, {10, 20}, false},   // too late
        {1.1, {15, 20}, false},   // 5 pixels away
    };
    for (const Case& c : cases) {
        kvwindow::ViewportMouse m(
            [&](int msg, IPoint2 p, kvhost::HeldKeys) { sent.push_back({msg, p.x, p.y, false}); });
        sent.clear();
        m.LeftPress({10, 20}, 1.0, none);
        m.LeftRelease({10, 20}, none);
        m.LeftPress(c.secondAt, c.secondTime, none);
        m.Move({c.secondAt.x + 9, c.secondAt.y}, none);  // moving while the second press is held
        m.LeftRelease({c.secondAt.x + 9, c.secondAt.y}, none);
        const int x = c.secondAt.x, y = c.secondAt.y;
        const std::vector<Sent> expected =
            c.isDouble ? std::vector<Sent>{{MOUSE_FREEMOVE, 10, 20, false}, {MOUSE_POINT, 10, 20, false},
                                           {MOUSE_FREEMOVE, x, y, false}, {MOUSE_DBLCLICK, x, y, false}}
                       : std::vector<Sent>{{MOUSE_FREEMOVE, 10, 20, false}, {MOUSE_POINT, 10, 20, false},
                                           {MOUSE_FREEMOVE, x, y, false}, {MOUSE_MOVE, x + 9, y, false},
                                           {MOUSE_POINT, x + 9, y, false}};
        EXPECT_EQ(sent, expected) << "second press after " << c.secondTime - 1.0 << " s at " << x << "," << y;
    }
    // A third quick press starts over: it is a single click again.
    sent.clear();
    mouse.LeftPress({0, 0}, 0.0, none);
    mouse.LeftRelease({0, 0}, none);
    mouse.LeftPress({0, 0}, 0.1, none);
    mouse.LeftRelease({0, 0}, none);
    mouse.LeftPress({0, 0}, 0.2, none);
    mouse.LeftRelease({0, 0}, none);
    EXPECT_EQ(sent.back().msg, MOUSE_POINT);
}

TEST_F(ViewportMouseTest, EscapeAbortsOnlyADrag) {
    EXPECT_FALSE(mouse.Escape(none));
    EXPECT_TRUE(sent.empty());
    mouse.LeftPress({1, 1}, 0.0, none);
    mouse.Move({6, 1}, none);
    EXPECT_TRUE(mouse.Escape(none));
    EXPECT_FALSE(mouse.ButtonDown());
    mouse.LeftRelease({9, 9}, none);  // the release after an abort sends nothing
    EXPECT_EQ(sent, (std::vector<Sent>{{MOUSE_FREEMOVE, 1, 1, false}, {MOUSE_MOVE, 6, 1, false},
                                       {MOUSE_ABORT, 6, 1, false}}));
}

}  // namespace
