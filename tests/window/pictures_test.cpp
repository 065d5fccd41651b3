// Cursor resources as the window's cursor images: each pair of mask bits gives its pixel.
#include "window/Pictures.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorPicture, MaskBitsGiveTransparentBlackWhiteAndBlackForInverted) {
    CursorResource c;
    c.width = 2;
    c.height = 2;
    // and/xor: 1/0 transparent, 0/0 black, 0/1 white, 1/1 inverts the screen.
    c.andMask = {1, 0, 0, 1};
    c.xorMask = {0, 0, 1, 1};
    const std::vector<unsigned char> expected = {0, 0, 0, 0,       0, 0, 0, 255,
                                                 255, 255, 255, 255, 0, 0, 0, 255};
    EXPECT_EQ(kvwindow::CursorRgba(c), expected);

    c.xorMask.pop_back();  // masks that do not cover the picture draw nothing
    EXPECT_EQ(kvwindow::CursorRgba(c), std::vector<unsigned char>(16, 0));
}

}  // namespace
