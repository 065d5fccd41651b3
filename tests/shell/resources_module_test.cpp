// The module file as the host's loader opens it: its resources carry the five dialog templates,
// the four cursors and the six tool-bar bitmaps under its module handle.
#include "host/CoreInterface.h"
#include "host/PluginModule.h"
#include "resources/ResourceIds.h"
#include "sdk/Resources.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(res->cursors.at(id).andMask.size(), 32u * 32u) << "cursor " << id;
    }
    EXPECT_EQ(res->cursors.size(), 4u);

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
