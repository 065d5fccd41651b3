// The module file as the host's loader opens it: its resources carry the five dialog templates,
// the four cursors and the six tool-bar bitmaps under its module handle, and the SDK's cursor,
// bitmap and image-list calls read them.
#include "host/CoreInterface.h"
#include "host/PluginModule.h"
#include "resources/ResourceIds.h"
#include "sdk/Gdi.h"
#include "sdk/Resources.h"

#include <gtest/gtest.h>

#include <string>

// The resources are looked up by the opened module's handle and must be exactly the five dialogs,
// four cursors and six bitmaps, each present under its id.
TEST(ModuleResources, TheLoadedModuleCarriesItsDialogsCursorsAndBitmaps) {
    kvhost::CoreInterface core;
    auto module = kvhost::PluginModule::Open(KELVANE_PLUGIN_PATH);
    const ModuleResources* res = FindModuleResources(module->Handle());
    ASSERT_NE(res, nullptr);

    for (int id : {IDD_GENERAL, IDD_CHAINS, IDD_GROUP, IDD_TRANSFORM, IDD_CONTINUITY}) {
        ASSERT_TRUE(res->dialogs.count(id)) << "dialog " << id;
        EXPECT_FALSE(res->dialogs.at(id).items.empty()) << "dialog " << id;
    }
    EXPECT_EQ(res->dialogs.size(), 5u);

    for (int id : {CUR_ROTATE, CUR_PICK, CUR_SCALE, CUR_MOVE}) {
        ASSERT_TRUE(res->cursors.count(id)) << "cursor " << id;
        // Each cursor's AND mask holds one entry a pixel, 32 x 32 = 1024 of them.
        EXPECT_EQ(res->cursors.at(id).andMask.size(), 32u * 32u) << "cursor " << id;
    }
    EXPECT_EQ(res->cursors.size(), 4u);

    // Every strip is 24 pixels high and its width divided by 24 gives its image count: 240 / 24 =
    // 10, 144 / 24 = 6 and 192 / 24 = 8, the counts the next test expects.
    const std::pair<int, int> widths[] = {
        {IDB_GENERAL_TOOLS, 240}, {IDB_GENERAL_TOOLS_MASK, 240}, {IDB_CHAIN_TOOLS, 144},
        {IDB_CHAIN_TOOLS_MASK, 144}, {IDB_CHAIN_TRANSFORM, 192}, {IDB_CHAIN_TRANSFORM_MASK, 192}};
    for (auto [id, width] : widths) {
        ASSERT_TRUE(res->bitmaps.count(id)) << "bitmap " << id;
        EXPECT_EQ(res->bitmaps.at(id).width, width) << "bitmap " << id;
        EXPECT_EQ(res->bitmaps.at(id).height, 24) << "bitmap " << id;
    }
    EXPECT_EQ(res->bitmaps.size(), 6u);
    // The strings and accelerators stay beside them.
    EXPECT_EQ(res->strings.at(IDS_CLASS_NAME), "Kelvane");
    EXPECT_EQ(res->accelerators.at(IDR_ACCELERATORS).size(), 5u);
}

// The SDK calls must read the module's own resources: each loaded cursor maps back to the id it
// was loaded by, and each strip with its mask fills an image list.
TEST(ModuleResources, CursorsLoadAndToolBarStripsFillMaskedImageLists) {
    kvhost::CoreInterface core;
    auto module = kvhost::PluginModule::Open(KELVANE_PLUGIN_PATH);
    const HINSTANCE h = module->Handle();
    for (int id : {CUR_ROTATE, CUR_PICK, CUR_SCALE, CUR_MOVE}) {
        const HCURSOR cur = LoadCursor(h, MAKEINTRESOURCE(id));
        ASSERT_NE(cur, nullptr) << "cursor " << id;
        EXPECT_EQ(CursorResourceId(cur), id);
    }

    struct Strip {
        int images, mask, count;
    };
    const Strip strips[] = {{IDB_GENERAL_TOOLS, IDB_GENERAL_TOOLS_MASK, 10},
                            {IDB_CHAIN_TOOLS, IDB_CHAIN_TOOLS_MASK, 6},
                            {IDB_CHAIN_TRANSFORM, IDB_CHAIN_TRANSFORM_MASK, 8}};
    for (const Strip& s : strips) {
        SCOPED_TRACE("bitmap " + std::to_string(s.images));
        const HBITMAP images = LoadBitmap(h, MAKEINTRESOURCE(s.images));
        const HBITMAP mask = LoadBitmap(h, MAKEINTRESOURCE(s.mask));
        ASSERT_NE(images, nullptr);
        ASSERT_NE(mask, nullptr);
        // The list starts with room for exactly the strip's images and no growth step;
        // ImageList_Add returns the index of the first image added, 0 in an empty list.
        const HIMAGELIST list = ImageList_Create(24, 23, ILC_MASK, s.count, 0);
        EXPECT_EQ(ImageList_Add(list, images, mask), 0);
        // The bitmaps are deleted right after adding, and the list must still yield every image
        // below.
        DeleteObject(images);
        DeleteObject(mask);
        ASSERT_EQ(ImageList_GetImageCount(list), s.count);
        for (int k = 0; k < s.count; ++k) {
            const std::vector<std::uint32_t> px = ImageList_GetPixels(list, k);
            ASSERT_EQ(px.size(), 24u * 23u);
            int coloured = 0;
            // A pixel counts as coloured when its alpha byte is nonzero and its colour is not
            // black; each 552-pixel image needs more than 20 of them.
            for (std::uint32_t p : px) coloured += (p >> 24) != 0 && (p & 0xFFFFFF) != 0;
            EXPECT_GT(coloured, 20) << "image " << k;
            // Out images leave the button face around the picture; pressed ones draw their frame.
            const bool pressed = k >= s.count / 2;
            EXPECT_EQ((px[0] >> 24) != 0, pressed) << "image " << k;
        }
        ImageList_Destroy(list);
    }
}
