// Module resources: string tables and accelerator tables found through a module handle.
#include "sdk/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture giving each test a registered module whose string table holds "Hello" under 10 and an
// empty string under 11, and whose accelerator table 5 holds two entries.
class SdkResources : public ::testing::Test {
protected:
    // The tables are filled before RegisterModuleResources is called, so they are in place when
    // the handle is made.
    SdkResources() {
        res.strings[10] = "Hello";
        res.strings[11] = "";
        res.accelerators[5] = {{FVIRTKEY, 'A', 100}, {FVIRTKEY | FCONTROL, 'B', 101}};
        module = RegisterModuleResources(&res);
    }
    // Unregistering here means each test starts from its own registration and leaves no handle
    // behind.
    ~SdkResources() override { UnregisterModuleResources(module); }
    ModuleResources res;
    HINSTANCE module = nullptr;
};

}  // namespace

TEST_F(SdkResources, LoadStringCopiesAtMostMaxMinusOneCharacters) {
    struct Case {
        UINT id;
        int max;
        int count;
        const char* text;
    };
    const std::vector<Case> cases = {
        {10, 256, 5, "Hello"}, {10, 6, 5, "Hello"}, {10, 5, 4, "Hell"},
        {10, 2, 1, "H"},       {10, 1, 0, ""},      {11, 16, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + ", max " + std::to_string(c.max));
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        // The size passed is capped at the 16-byte buffer. With max 5, "Hello" gives 4 characters,
        // "Hell", plus the terminator; with max 1 only the terminator fits and the answer is 0.
        EXPECT_EQ(LoadStringA(module, c.id, buf, c.max < 16 ? c.max : 16), c.count);
        EXPECT_STREQ(buf, c.text);
        // Nothing written past the terminator.
        for (int k = c.count + 1; k < 16; ++k) EXPECT_EQ(buf[k], '#') << "byte " << k;
    }
}

TEST_F(SdkResources, LoadStringOfAMissingIdOrModuleAnswersZero) {
    char buf[16] = "untouched";
    EXPECT_EQ(LoadStringA(module, 99, buf, sizeof buf), 0);
    EXPECT_EQ(LoadStringA(nullptr, 10, buf, sizeof buf), 0);
    // A handle that was registered and then unregistered must answer 0, like a handle that was
    // never registered.
    const HINSTANCE gone = RegisterModuleResources(&res);
    UnregisterModuleResources(gone);
    EXPECT_EQ(LoadStringA(gone, 10, buf, sizeof buf), 0);
    EXPECT_EQ(LoadStringA(module, 10, buf, 0), 0);
}

TEST_F(SdkResources, LoadAcceleratorsFindsATableByNumber) {
    const HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCE(5));
    ASSERT_NE(table, nullptr);
    // A null buffer with size 0 asks only for the number of entries, 2 here.
    ASSERT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 2);
    ACCEL out[2] = {};
    EXPECT_EQ(CopyAcceleratorTableA(table, out, 2), 2);
    EXPECT_EQ(out[1].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(out[1].key, 'B');
    EXPECT_EQ(out[1].cmd, 101);
    // A buffer of one entry takes one entry and answers 1, not the table's size.
    EXPECT_EQ(CopyAcceleratorTableA(table, out, 1), 1);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // Destroying the same table twice fails the second time.
    EXPECT_FALSE(DestroyAcceleratorTable(table));

    EXPECT_EQ(LoadAcceleratorsA(module, MAKEINTRESOURCE(6)), nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(5)), nullptr);
}
