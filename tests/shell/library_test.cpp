// The library as the host sees it: loaded from the module file through its exports, and the
// string loader and entry point of the linked-in code.
#include "host/CoreInterface.h"
#include "host/PluginModule.h"
#include "sdk/Resources.h"
#include "shell/ActionTable.h"
#include "shell/KelvaneClassDesc.h"
#include "shell/Library.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The entry point of the linked-in code, declared here so the tests can call it directly with a
// module handle and a reason code, as the loader would.
extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// The version the module must report, chosen at compile time by the host release the build
// targets; any release other than 7, 8, 9 or 2008 expects the last value.
constexpr unsigned long ExpectedVersion() {
    switch (KELVANE_HOST_RELEASE) {
    case 7: return 0x1B580D00;
    case 8: return 0x1F401100;
    case 9: return 0x23281500;
    case 2008: return 0x27101700;
    default: return 0x2AF81900;
    }
}

// Goes through the host loader only: the module file is opened and queried through its exports,
// then its one class descriptor is checked and used to create an object.
TEST(LibraryModule, AnswersThroughItsExports) {
    kvhost::CoreInterface core;
    auto module = kvhost::PluginModule::Open(KELVANE_PLUGIN_PATH);
    EXPECT_EQ(module->Version(), ExpectedVersion());
    EXPECT_EQ(module->NumberClasses(), 1);
    EXPECT_STREQ(module->Description(), "Mapping poligons");
    // Indices outside 0 to NumberClasses() - 1 give null on both sides, so 1 and -1 bracket the
    // single valid index 0.
    EXPECT_EQ(module->ClassDescAt(1), nullptr);
    EXPECT_EQ(module->ClassDescAt(-1), nullptr);

    // dynamic_cast gives null if the descriptor is not a ClassDesc2, and the ASSERT then stops the
    // test before any call through it.
    auto* cd = dynamic_cast<ClassDesc2*>(module->ClassDescAt(0));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->IsPublic(), 1);
    EXPECT_STREQ(cd->ClassName(), "Kelvane");
    EXPECT_EQ(cd->SuperClassID(), OSM_CLASS_ID);
    EXPECT_EQ(cd->ClassID(), Class_ID(0x7EA575D9, 0xACF3E3BE));
    EXPECT_STREQ(cd->Category(), "Pick face");
    EXPECT_STREQ(cd->InternalName(), "Kelvane");
    // The descriptor's instance handle must be the opened module's own handle, the handle its
    // resources are looked up under.
    EXPECT_EQ(cd->HInstance(), module->Handle());
    EXPECT_EQ(cd->NumActionTables(), 1);
    // The block descriptor was built after the class descriptor and registered with it.
    ASSERT_EQ(cd->NumParamBlockDescs(), 1);
    EXPECT_EQ(cd->GetParamBlockDesc(0)->cd, cd);
    EXPECT_EQ(cd->GetParamBlockDesc(0)->int_name, "FrameParams");

    // The created object must report the descriptor's class id; its references are dropped with
    // DeleteAllRefs before DeleteThis releases it.
    Animatable* obj = cd->Create(TRUE);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassID(), cd->ClassID());
    static_cast<ReferenceMaker*>(obj)->DeleteAllRefs();
    obj->DeleteThis();
}

// Counts are compared as differences because other tests may already have opened the module:
// opening raises each count by exactly one, and thread attach and detach notifications succeed
// without raising them again.
TEST(LibraryModule, EntryPointInitialisesControlsOnce) {
    const int before = CustomControlsInitCount();
    const int commonBefore = CommonControlsInitCount();
    auto module = kvhost::PluginModule::Open(KELVANE_PLUGIN_PATH);
    EXPECT_EQ(CustomControlsInitCount(), before + 1);
    EXPECT_EQ(CommonControlsInitCount(), commonBefore + 1);
    EXPECT_TRUE(module->Notify(DLL_THREAD_ATTACH));
    EXPECT_TRUE(module->Notify(DLL_THREAD_DETACH));
    EXPECT_EQ(CustomControlsInitCount(), before + 1);
    EXPECT_EQ(CommonControlsInitCount(), commonBefore + 1);
}

// Both a missing file and a library without the exports must throw; any std::exception passes.
TEST(LibraryModule, RefusesFileThatIsNotAPlugin) {
    EXPECT_THROW(kvhost::PluginModule::Open("/nonexistent/kelvane.dlm"), std::exception);
    // A shared library without the exports.
    EXPECT_THROW(kvhost::PluginModule::Open("libc.so.6"), std::exception);
}

// Ids 0 and 13 have no string and give null; texts come back in a single shared buffer, so a
// caller must copy a string before the next GetString call.
TEST(LibraryStrings, SharedBufferAndMissingIds) {
    kvtest::EnsurePluginLoaded();
    EXPECT_EQ(GetString(13), nullptr);
    EXPECT_EQ(GetString(0), nullptr);
    const char* first = GetString(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "Mapping poligons");
    const char* second = GetString(118);
    EXPECT_EQ(first, second);  // one buffer: the first pointer now shows the second text
    EXPECT_STREQ(first, "Transform");
}

// With the global hInstance cleared, GetString returns null and so does the class name; a
// thread-attach call to DllMain stores the handle again without running control initialisation a
// second time, so GetString(3) works afterwards.
TEST(LibraryStrings, NullWithoutModuleHandleAndHandleStoredOnEveryCall) {
    const HINSTANCE loaded = kvtest::EnsurePluginLoaded();
    hInstance = nullptr;
    EXPECT_EQ(GetString(1), nullptr);
    EXPECT_EQ(GetKelvaneDesc()->ClassName(), nullptr);
    const int inits = CustomControlsInitCount();
    DllMain(loaded, DLL_THREAD_ATTACH, nullptr);
    EXPECT_EQ(hInstance, loaded);
    EXPECT_EQ(CustomControlsInitCount(), inits);
    EXPECT_STREQ(GetString(3), "Kelvane");
}

// Each GetActionTable call returns a distinct table that the test owns and frees through
// unique_ptr; the core must know the table's id as a context named "Kelvane".
TEST(LibraryActions, TableWithFiveActionsOnKeysOneToFive) {
    kvtest::EnsurePluginLoaded();
    kvhost::CoreInterface core;
    std::unique_ptr<ActionTable> a(GetKelvaneDesc()->GetActionTable(0));
    std::unique_ptr<ActionTable> b(GetKelvaneDesc()->GetActionTable(0));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_STREQ(core.Actions().FindContext(0x7ED73CB6), "Kelvane");

    struct Row {
        int id;
        const char* name;
        WORD key;
    };
    // Actions 40001 to 40005 are bound in order to the character codes of the digits 1 to 5.
    const Row rows[] = {{40001, "Pick edge", 0x31},
                        {40002, "Pick face", 0x32},
                        {40003, "Move", 0x33},
                        {40004, "Rotate", 0x34},
                        {40005, "Scale", 0x35}};
    for (const ActionTable* t : {a.get(), b.get()}) {
        EXPECT_EQ(t->GetId(), 0x7ED73CB6u);
        EXPECT_EQ(t->GetContextId(), 0x7ED73CB6u);
        EXPECT_EQ(t->GetName(), "Kelvane");
        ASSERT_EQ(t->Count(), 5);
        for (int i = 0; i < 5; ++i) {
            const ActionItem* item = t->GetAction(i);
            EXPECT_EQ(item->id, rows[i].id);
            EXPECT_EQ(item->description, rows[i].name);
            EXPECT_EQ(item->shortName, rows[i].name);
            EXPECT_EQ(item->category, "Kelvane");
            // Only the plain key finds its action; -1 means that no command is bound to that key
            // and modifier.
            EXPECT_EQ(t->FindCommandForKey(rows[i].key, 0), rows[i].id);
            // Modified digits and the keypad digits are not this table's.
            EXPECT_EQ(t->FindCommandForKey(rows[i].key, FSHIFT), -1);
            EXPECT_EQ(t->FindCommandForKey(rows[i].key, FCONTROL), -1);
            EXPECT_EQ(t->FindCommandForKey(rows[i].key, FALT), -1);
            EXPECT_EQ(t->FindCommandForKey(static_cast<WORD>(0x61 + i), 0), -1);
        }
    }
}

}  // namespace
