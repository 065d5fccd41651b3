// Cursors, bitmaps, image lists and XOR drawing: images cut from strips with their masks, lines
// that toggle in a window's overlay, and handles that find nothing once freed.
#include "sdk/Gdi.h"
#include "sdk/Resources.h"
#include "sdk/Windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class SdkGdi : public ::testing::Test {
protected:
    SdkGdi() {
        // A 24-bit strip of two 2 x 2 images: red and green on the left, blue and white on the right.
        BitmapResource strip;
        strip.width = 4;
        strip.height = 2;
        strip.bitsPerPixel = 24;
        const BYTE px[2][4][3] = {{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}},
                                  {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}};
        for (auto& row : px)
            for (auto& p : row) strip.bits.insert(strip.bits.end(), p, p + 3);
        res.bitmaps[1] = strip;
        // Its mask: the top-left pixel of each image is transparent.
        BitmapResource mask;
        mask.width = 4;
        mask.height = 2;
        mask.bitsPerPixel = 1;
        mask.bits = {1, 0, 1, 0, 0, 0, 0, 0};
        res.bitmaps[2] = mask;
        // An 8-bit strip three rows high with a palette.
        BitmapResource pal;
        pal.width = 2;
        pal.height = 3;
        pal.bitsPerPixel = 8;
        pal.palette = {0x112233, 0x445566};
        pal.bits = {0, 1, 1, 0, 1, 1};
        res.bitmaps[3] = pal;
        CursorResource c;
        c.andMask.assign(32 * 32, 1);
        c.xorMask.assign(32 * 32, 0);
        res.cursors[108] = c;
        module = RegisterModuleResources(&res);
    }
    ~SdkGdi() override { UnregisterModuleResources(module); }
    ModuleResources res;
    HINSTANCE module = nullptr;
};

}  // namespace

TEST_F(SdkGdi, ImageListCutsStripsIntoImagesWithTheirMask) {
    HBITMAP image = LoadBitmap(module, MAKEINTRESOURCE(1));
    HBITMAP mask = LoadBitmap(module, MAKEINTRESOURCE(2));
    ASSERT_TRUE(image && mask);
    const int alive = ImageListsAlive();
    HIMAGELIST masked = ImageList_Create(2, 2, ILC_MASK | ILC_COLOR24, 2, 0);
    HIMAGELIST plain = ImageList_Create(2, 2, ILC_COLOR24, 2, 0);
    EXPECT_EQ(ImageListsAlive(), alive + 2);
    EXPECT_EQ(ImageList_Add(masked, image, mask), 0);
    EXPECT_EQ(ImageList_Add(masked, image, mask), 2) << "answers the index of the first image added";
    EXPECT_EQ(ImageList_Add(plain, image, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(masked), 4);
    // Bitmaps may go once the list holds their pixels.
    DeleteObject(image);
    DeleteObject(mask);
    EXPECT_EQ(ImageList_GetPixels(masked, 0), (std::vector<std::uint32_t>{0x00000000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}));
    EXPECT_EQ(ImageList_GetPixels(masked, 1), (std::vector<std::uint32_t>{0x00000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(ImageList_GetPixels(plain, 0)[0], 0xFFFF0000u) << "a list without ILC_MASK ignores the mask";
    EXPECT_TRUE(ImageList_GetPixels(masked, 4).empty());

    // A palette strip taller than the list is cut to the list's height.
    HIMAGELIST one = ImageList_Create(1, 2, ILC_COLOR24, 2, 0);
    HBITMAP pal = LoadBitmap(module, MAKEINTRESOURCE(3));
    EXPECT_EQ(ImageList_Add(one, pal, nullptr), 0);
    EXPECT_EQ(ImageList_GetPixels(one, 1), (std::vector<std::uint32_t>{0xFF445566, 0xFF112233}));
    DeleteObject(pal);

    for (HIMAGELIST l : {masked, plain, one}) EXPECT_TRUE(ImageList_Destroy(l));
    EXPECT_EQ(ImageListsAlive(), alive);
    EXPECT_FALSE(ImageList_Destroy(masked));
    EXPECT_EQ(ImageList_GetImageCount(masked), 0);
    EXPECT_EQ(ImageList_Add(masked, image, nullptr), -1);
}

TEST_F(SdkGdi, BitmapsAreCopiesFreedOnce) {
    HBITMAP a = LoadBitmap(module, MAKEINTRESOURCE(1));
    HBITMAP b = LoadBitmap(module, MAKEINTRESOURCE(1));
    EXPECT_NE(a, b);
    int w = 0, h = 0;
    ASSERT_TRUE(GetBitmapSize(a, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_FALSE(GetBitmapSize(a, &w, &h));
    EXPECT_TRUE(GetBitmapSize(b, &w, &h));
    DeleteObject(b);
    EXPECT_EQ(LoadBitmap(module, MAKEINTRESOURCE(99)), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST_F(SdkGdi, CursorsFromResourcesAndTheArrow) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR pick = LoadCursor(module, MAKEINTRESOURCE(108));
    ASSERT_TRUE(arrow && pick);
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(108)), pick) << "loaded once";
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(109)), nullptr);
    EXPECT_EQ(CursorResourceId(arrow), -1);
    EXPECT_EQ(CursorResourceId(pick), 108);
    EXPECT_EQ(CursorResourceId(nullptr), 0);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(pick), arrow);
    EXPECT_EQ(CursorResourceId(GetCursor()), 108);
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t(12345))), pick) << "an unknown handle changes nothing";
    EXPECT_EQ(GetCursor(), pick);
    SetCursor(arrow);
}

TEST(SdkDrawing, XorLinesToggleInTheWindowsOverlay) {
    HWND wnd = CreateWindowHandle(nullptr, 0, "viewport", "");
    HDC dc = GetDC(wnd);
    ASSERT_NE(dc, nullptr);
    SetROP2(dc, R2_XORPEN);
    SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_DOT, 0, ComputeViewportXORDrawColor());
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 40);
    LineTo(dc, 50, 40);
    ASSERT_EQ(GetXorOverlay(wnd).size(), 2u);
    EXPECT_EQ(GetXorOverlay(wnd)[0].style, PS_DOT);
    EXPECT_EQ(GetXorOverlay(wnd)[0].color, ComputeViewportXORDrawColor());
    // The same segment again, either way round, erases it.
    MoveToEx(dc, 30, 40, nullptr);
    LineTo(dc, 1, 2);
    ASSERT_EQ(GetXorOverlay(wnd).size(), 1u);
    EXPECT_EQ(GetXorOverlay(wnd)[0].x0, 30);
    EXPECT_EQ(GetXorOverlay(wnd)[0].x1, 50);
    // Copy drawing leaves the overlay alone.
    SetROP2(dc, R2_COPYPEN);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 5);
    EXPECT_EQ(GetXorOverlay(wnd).size(), 1u);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    ClearXorOverlay(wnd);
    EXPECT_TRUE(GetXorOverlay(wnd).empty());
    EXPECT_EQ(ReleaseDC(wnd, dc), 1);

    // A context whose window closed draws nothing; the closed window has no overlay.
    dc = GetDC(wnd);
    SetROP2(dc, R2_XORPEN);
    DestroyWindow(wnd);
    EXPECT_FALSE(LineTo(dc, 9, 9));
    EXPECT_TRUE(GetXorOverlay(wnd).empty());
    EXPECT_EQ(GetDC(wnd), nullptr);
    ReleaseDC(wnd, dc);
}
