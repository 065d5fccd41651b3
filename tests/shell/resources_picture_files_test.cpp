// The BMP and CUR readers: pixels of small hand-made files in every supported depth and row order,
// and clean refusals of cut, damaged or unsupported files (never a read past the data).
#include "resources/EmbeddedFiles.h"
#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian writers matching the file formats; Put16 keeps only the low 16 bits of v.
void Put16(Bytes& b, size_t at, unsigned v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

// An info header and palette (0x00RRGGBB entries) followed by the given stored rows.
Bytes Dib(int width, int height, int bpp, const std::vector<std::uint32_t>& palette, const Bytes& rows) {
    Bytes b(40 + 4 * palette.size());
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<std::uint32_t>(width));
    Put32(b, 8, static_cast<std::uint32_t>(height));
    Put16(b, 12, 1);
    Put16(b, 14, bpp);
    Put32(b, 32, static_cast<std::uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) Put32(b, 40 + 4 * i, palette[i]);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// The 14-byte file header holds the total size at 2 and the pixel offset at 10, the file size less
// the rows, so every info-header field moves 14 on: width at 18, height at 22, planes at 26, depth
// at 28, compression at 30 and colour count at 46, the offsets the damage cases write to.
Bytes Bmp(int width, int height, int bpp, const std::vector<std::uint32_t>& palette, const Bytes& rows) {
    Bytes b = {'B', 'M'};
    b.resize(14);
    const Bytes dib = Dib(width, height, bpp, palette, rows);
    Put32(b, 2, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(b, 10, static_cast<std::uint32_t>(14 + dib.size() - rows.size()));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// A 3 x 2 bitmap: rows padded to four bytes, stored bottom-up unless the height is negative.
Bytes Bmp24(bool topDown) {
    const Bytes bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    const Bytes top = {10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    Bytes rows = topDown ? top : bottom;
    const Bytes& second = topDown ? bottom : top;
    rows.insert(rows.end(), second.begin(), second.end());
    return Bmp(3, topDown ? -2 : 2, 24, {}, rows);
}

// An 8 x 8 cursor: picture rows then mask rows, each bottom-up and four bytes wide.
Bytes Cur(int hotX, int hotY) {
    Bytes rows(8 * 4 * 2, 0);
    rows[7 * 4] = 0x80;      // picture: top-left pixel white
    rows[8 * 4] = 0x01;      // mask: bottom row's pixel 7 transparent
    Bytes dib = Dib(8, 16, 1, {0x000000, 0xFFFFFF}, rows);
    Bytes b(6 + 16 + dib.size());
    std::copy(dib.begin(), dib.end(), b.begin() + 22);
    Put16(b, 2, 2);
    Put16(b, 4, 1);
    b[6] = 8;
    b[7] = 8;
    Put16(b, 10, hotX);
    Put16(b, 12, hotY);
    Put32(b, 14, static_cast<std::uint32_t>(dib.size()));
    Put32(b, 18, 22);
    return b;
}

bool ReadBmp(const Bytes& b, BitmapResource& out, std::string& error) {
    return ReadBmpFile(b.data(), b.size(), out, error);
}

}  // namespace

TEST(PictureFiles, BmpPixelsInEveryDepthAndRowOrder) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        BitmapResource bmp;
        std::string error;
        ASSERT_TRUE(ReadBmp(Bmp24(topDown), bmp, error)) << error;
        EXPECT_EQ(bmp.width, 3);
        EXPECT_EQ(bmp.height, 2);
        EXPECT_EQ(bmp.bitsPerPixel, 24);
        // Top row first, blue, green, red a pixel, the padding dropped.
        EXPECT_EQ(bmp.bits, (std::vector<BYTE>{10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    BitmapResource bmp;
    std::string error;
    // Rows of a 2 x 2 8-bit image are padded to four bytes; stored bottom row {2, 0}, then top row
    // {1, 2}, which read out top row first as {1, 2, 2, 0}.
    ASSERT_TRUE(ReadBmp(Bmp(2, 2, 8, {0x112233, 0x445566, 0x778899}, {2, 0, 0, 0, 1, 2, 0, 0}), bmp, error)) << error;
    EXPECT_EQ(bmp.palette, (std::vector<DWORD>{0x112233, 0x445566, 0x778899}));
    EXPECT_EQ(bmp.bits, (std::vector<BYTE>{1, 2, 2, 0}));

    // One bit a pixel: light palette colours read 1 whichever index they have.
    ASSERT_TRUE(ReadBmp(Bmp(9, 1, 1, {0xFFFFFF, 0x000000}, {0xA0, 0x80, 0, 0}), bmp, error)) << error;
    EXPECT_EQ(bmp.bitsPerPixel, 1);
    EXPECT_EQ(bmp.bits, (std::vector<BYTE>{0, 1, 0, 1, 1, 1, 1, 1, 0}));
}

// In the 8 x 8 cursor, pixel 0 is top-left and pixel 63 bottom-right after the bottom-up rows are
// turned; exactly those two set bits may appear across both masks.
TEST(PictureFiles, CursorPictureMaskAndHotSpot) {
    CursorResource cur;
    std::string error;
    const Bytes file = Cur(3, 7);
    ASSERT_TRUE(ReadCurFile(file.data(), file.size(), cur, error)) << error;
    EXPECT_EQ(cur.width, 8);
    EXPECT_EQ(cur.height, 8);
    EXPECT_EQ(cur.hotX, 3);
    EXPECT_EQ(cur.hotY, 7);
    ASSERT_EQ(cur.xorMask.size(), 64u);
    ASSERT_EQ(cur.andMask.size(), 64u);
    EXPECT_EQ(cur.xorMask[0], 1);
    EXPECT_EQ(cur.andMask[7 * 8 + 7], 1);
    int setBits = 0;
    for (size_t i = 0; i < 64; ++i) setBits += cur.xorMask[i] + cur.andMask[i];
    EXPECT_EQ(setBits, 2);
}

TEST(PictureFiles, DamagedOrUnsupportedFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool cursor;
    };
    // Each case spoils one field of a valid file: the hot spot x of 8 falls outside columns 0 to
    // 7, three colours exceed the two a 1-bit depth allows, a height of 15 cannot halve into
    // picture and mask, and 18 puts the mask past the data.
    const Case cases[] = {
        {"no BM mark", [](Bytes& b) { b[0] = 'X'; }, false},
        {"4 bits a pixel", [](Bytes& b) { Put16(b, 28, 4); }, false},
        {"compressed", [](Bytes& b) { Put32(b, 30, 1); }, false},
        {"two planes", [](Bytes& b) { Put16(b, 26, 2); }, false},
        {"zero width", [](Bytes& b) { Put32(b, 18, 0); }, false},
        {"negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFF); }, false},
        {"huge height", [](Bytes& b) { Put32(b, 22, 0x7FFFFFFF); }, false},
        {"small header size", [](Bytes& b) { Put32(b, 14, 12); }, false},
        {"header size past the end", [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0); }, false},
        {"pixels past the end", [](Bytes& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size() - 3)); }, false},
        {"pixels offset far away", [](Bytes& b) { Put32(b, 10, 0xFFFFFFFF); }, false},
        {"pixels inside the header", [](Bytes& b) { Put32(b, 10, 20); }, false},
        {"palette larger than the depth", [](Bytes& b) { Put32(b, 46, 3); }, false},
        {"not a cursor directory", [](Bytes& b) { Put16(b, 2, 1); }, true},
        {"no image", [](Bytes& b) { Put16(b, 4, 0); }, true},
        {"image past the end", [](Bytes& b) { Put32(b, 14, 0xFFFFFF00); }, true},
        {"image offset far away", [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0); }, true},
        {"hot spot outside", [](Bytes& b) { Put16(b, 10, 8); }, true},
        {"odd height: no mask of its own", [](Bytes& b) { Put32(b, 22 + 8, 15); }, true},
        {"mask past the end", [](Bytes& b) { Put32(b, 22 + 8, 18); }, true},
        {"8-bit cursor", [](Bytes& b) { Put16(b, 22 + 14, 8); }, true},
    };
    const Bytes bmp = Bmp(9, 1, 1, {0xFFFFFF, 0x000000}, {0xA0, 0x80, 0, 0});
    const Bytes cur = Cur(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = c.cursor ? cur : bmp;
        c.damage(b);
        std::string error;
        if (c.cursor) {
            CursorResource out;
            EXPECT_FALSE(ReadCurFile(b.data(), b.size(), out, error));
        } else {
            BitmapResource out;
            EXPECT_FALSE(ReadBmp(b, out, error));
        }
        // Every refusal must also leave a non-empty error message.
        EXPECT_FALSE(error.empty());
    }

    // An index beyond the palette.
    BitmapResource out;
    std::string error;
    // Two palette entries and a pixel index of 2; the error must name the palette.
    EXPECT_FALSE(ReadBmp(Bmp(2, 1, 8, {0, 0xFFFFFF}, {1, 2, 0, 0}), out, error));
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
}

// Every prefix of each embedded file, from 0 bytes up to one byte short of the whole, must be
// refused with a message.
TEST(PictureFiles, EveryCutOfTheEmbeddedFilesIsRefused) {
    const char* names[] = {"general_tools.bmp", "general_tools_mask.bmp", "chain_tools.bmp", "chain_tools_mask.bmp",
                           "chain_transform.bmp", "chain_transform_mask.bmp", "cursor_rotate.cur", "cursor_pick.cur",
                           "cursor_scale.cur", "cursor_move.cur"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const EmbeddedFile* file = FindEmbeddedFile(name);
        ASSERT_NE(file, nullptr);
        const bool cursor = std::string(name).ends_with(".cur");
        for (size_t n = 0; n < file->size; ++n) {
            // A copy of exactly n bytes, so that a read past it is caught by the sanitizers.
            const Bytes cut(file->data, file->data + n);
            std::string error;
            bool read;
            if (cursor) {
                CursorResource out;
                read = ReadCurFile(cut.data(), cut.size(), out, error);
            } else {
                BitmapResource out;
                read = ReadBmpFile(cut.data(), cut.size(), out, error);
            }
            ASSERT_FALSE(read) << "cut at " << n;
            ASSERT_FALSE(error.empty());
        }
    }
    // An unknown name gives null rather than a file.
    EXPECT_EQ(FindEmbeddedFile("missing.bmp"), nullptr);
}
