// The module's cursors and tool-bar strips as read from the embedded picture files: sizes, depths,
// hot spots, and that every tool-bar image is drawn, pressed images showing their sunken frame.
#include "resources/PictureResources.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Width and height of one tool-bar image; the scans below visit columns 0 to 23 and rows 0 to 22
// of each image.
constexpr int kImageWidth = 24, kImageHeight = 23;

class Pictures : public ::testing::Test {
protected:
    // Each TEST_F gets a fixture of its own, so every test reads the picture files afresh.
    PictureResources pictures = BuildPictureResources();
};

// The AND mask is row-major with one byte per pixel, and 0 means drawn; for example (16, 15) on a
// 32-wide cursor reads index 15 * 32 + 16 = 496; callers keep x and y inside the cursor.
bool Opaque(const CursorResource& c, int x, int y) { return c.andMask[static_cast<size_t>(y) * c.width + x] == 0; }

// Mask pixel of image k in a strip: 1 where transparent.
int MaskAt(const BitmapResource& mask, int image, int x, int y) {
    // Images sit side by side in a strip, so column x of image k is column k * 24 + x of the row;
    // image 3, pixel (2, 1) of a 240-wide strip is index 240 + 72 + 2 = 314.
    return mask.bits[static_cast<size_t>(y) * mask.width + image * kImageWidth + x];
}

}  // namespace

TEST_F(Pictures, EveryFileIsEmbeddedAndReadable) {
    // Each reading error becomes a failure of its own while the test goes on, so the counts below
    // are still reported.
    for (const std::string& e : pictures.errors) ADD_FAILURE() << e;
    EXPECT_EQ(pictures.cursors.size(), 4u);
    // Three tool-bar strips and the three masks that go with them.
    EXPECT_EQ(pictures.bitmaps.size(), 6u);
}

TEST_F(Pictures, CursorsAreTwoColour32x32WithTheirHotSpotsOnTheirShapes) {
    struct Case {
        int id, hotX, hotY;
        bool hotSpotDrawn;  // the ring's hot spot is its empty middle
    };
    // Only CUR_MOVE has a transparent hot spot, and the ring around it is probed below.
    const Case cases[] = {{CUR_ROTATE, 1, 1, true}, {CUR_PICK, 15, 15, true}, {CUR_SCALE, 15, 15, true},
                          {CUR_MOVE, 16, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cursor " + std::to_string(c.id));
        // An ASSERT inside the loop ends the whole test, so the cursors after a missing one are
        // not checked.
        ASSERT_TRUE(pictures.cursors.count(c.id));
        const CursorResource& cur = pictures.cursors.at(c.id);
        EXPECT_EQ(cur.width, 32);
        EXPECT_EQ(cur.height, 32);
        EXPECT_EQ(cur.hotX, c.hotX);
        EXPECT_EQ(cur.hotY, c.hotY);
        ASSERT_EQ(cur.andMask.size(), 32u * 32u);
        ASSERT_EQ(cur.xorMask.size(), 32u * 32u);
        int black = 0, white = 0;
        for (size_t i = 0; i < cur.andMask.size(); ++i) {
            ASSERT_LE(cur.andMask[i], 1);
            ASSERT_LE(cur.xorMask[i], 1);
            // Only drawn pixels are counted: an XOR bit of 1 over a drawn pixel is white, 0 is
            // black, and transparent pixels count as neither.
            if (cur.andMask[i] == 0) ++(cur.xorMask[i] ? white : black);
        }
        // A black shape with a white outline, small against the 32 x 32 square.
        EXPECT_GT(black, 12);
        EXPECT_GT(white, black / 2);
        // Fewer than 512 of the 1024 pixels may be drawn.
        EXPECT_LT(black + white, 32 * 32 / 2);
        EXPECT_EQ(Opaque(cur, c.hotX, c.hotY), c.hotSpotDrawn);
        if (!c.hotSpotDrawn) {
            // For CUR_MOVE at (16, 15) the probes fall on (20, 15), (12, 15), (16, 19) and (16,
            // 11), all inside the 32 x 32 square.
            for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}}) {
                EXPECT_TRUE(Opaque(cur, c.hotX + dx, c.hotY + dy)) << "ring at offset " << dx << ", " << dy;
            }
        }
    }
}

TEST_F(Pictures, ToolBarStripsHaveTheirSizesDepthsAndMasks) {
    struct Case {
        int images, mask, width, bitsPerPixel, count;
    };
    const Case cases[] = {{IDB_GENERAL_TOOLS, IDB_GENERAL_TOOLS_MASK, 240, 8, 10},
                          {IDB_CHAIN_TOOLS, IDB_CHAIN_TOOLS_MASK, 144, 8, 6},
                          {IDB_CHAIN_TRANSFORM, IDB_CHAIN_TRANSFORM_MASK, 192, 24, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bitmap " + std::to_string(c.images));
        ASSERT_TRUE(pictures.bitmaps.count(c.images));
        ASSERT_TRUE(pictures.bitmaps.count(c.mask));
        const BitmapResource& img = pictures.bitmaps.at(c.images);
        const BitmapResource& mask = pictures.bitmaps.at(c.mask);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, 24);
        EXPECT_EQ(img.bitsPerPixel, c.bitsPerPixel);
        // The strip is count images wide, e.g. 10 * 24 = 240 for the general tools.
        EXPECT_EQ(img.width, c.count * kImageWidth);
        // 24-bit strips hold three bytes per pixel and 8-bit strips one palette index per pixel:
        // 192 * 24 * 3 = 13824 bytes against 240 * 24 = 5760.
        EXPECT_EQ(img.bits.size(), static_cast<size_t>(c.width) * 24 * (c.bitsPerPixel == 24 ? 3 : 1));
        EXPECT_EQ(img.palette.size(), c.bitsPerPixel == 8 ? 256u : 0u);
        EXPECT_EQ(mask.width, c.width);
        EXPECT_EQ(mask.height, 24);
        EXPECT_EQ(mask.bitsPerPixel, 1);
        ASSERT_EQ(mask.bits.size(), static_cast<size_t>(c.width) * 24);
        // The mask keeps one byte per pixel, and each byte must be 0 or 1.
        for (BYTE b : mask.bits) ASSERT_LE(b, 1);
    }
}

TEST_F(Pictures, EveryToolImageIsDrawnAndItsPressedImageShowsASunkenFrame) {
    struct Case {
        // A strip holds 2 * tools images: first the tools' own images, then the pressed ones (5
        // tools give the 10 images of a 240-wide strip).
        int images, mask, tools;
    };
    const Case cases[] = {{IDB_GENERAL_TOOLS, IDB_GENERAL_TOOLS_MASK, 5},
                          {IDB_CHAIN_TOOLS, IDB_CHAIN_TOOLS_MASK, 3},
                          {IDB_CHAIN_TRANSFORM, IDB_CHAIN_TRANSFORM_MASK, 4}};
    for (const Case& c : cases) {
        const BitmapResource& mask = pictures.bitmaps.at(c.mask);
        for (int k = 0; k < 2 * c.tools; ++k) {
            SCOPED_TRACE("bitmap " + std::to_string(c.images) + ", image " + std::to_string(k));
            const bool pressed = k >= c.tools;
            int drawn = 0;
            for (int y = 0; y < kImageHeight; ++y)
                for (int x = 0; x < kImageWidth; ++x) drawn += MaskAt(mask, k, x, y) == 0;
            // Out: a picture on the button face; pressed: the whole button face is drawn.
            EXPECT_GT(drawn, 40);
            // A fully drawn image has 24 * 23 = 552 drawn pixels, and that must hold exactly for
            // pressed images.
            EXPECT_EQ(drawn == kImageWidth * kImageHeight, pressed);
            // The top-left corner is drawn only on pressed images.
            EXPECT_EQ(MaskAt(mask, k, 0, 0) == 0, pressed);
        }
        // Each tool's picture differs from the others'.
        for (int a = 0; a < c.tools; ++a)
            for (int b = a + 1; b < c.tools; ++b) {
                bool differ = false;
                // Only the first tools images are compared, and the scan stops at the first pixel
                // where the masks differ.
                for (int y = 0; y < kImageHeight && !differ; ++y)
                    for (int x = 0; x < kImageWidth && !differ; ++x) differ = MaskAt(mask, a, x, y) != MaskAt(mask, b, x, y);
                EXPECT_TRUE(differ) << "bitmap " << c.images << ": images " << a << " and " << b << " are alike";
            }
    }
}
