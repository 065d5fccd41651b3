// Fixture of the editing tests: a modifier opened for editing in the fake host, with a dependent
// that records every message the modifier sends.
#pragma once
#include "engine/Kelvane.h"
#include "shell/ActionTable.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "ui/EditHostFake.h"
#include "ui/EditState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvtest {

// A dependent of the modifier that keeps the messages it hears.
class MessageRecorder : public ReferenceMaker {
public:
    explicit MessageRecorder(Kelvane* mod) { ReplaceReference(0, mod, FALSE); }
    ~MessageRecorder() override { ReplaceReference(0, nullptr, FALSE); }
    int NumRefs() override { return 1; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg, BOOL) override {
        messages.push_back(msg);
        return REF_SUCCEED;
    }
    int Count(RefMessage msg) const { return static_cast<int>(std::count(messages.begin(), messages.end(), msg)); }
    std::vector<RefMessage> messages;
};

class EditTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (editIp) Close();
    }
    void Open() { mod->BeginEditParams(&host, 0, nullptr); }
    void Close() { mod->EndEditParams(&host, 0, nullptr); }
    // A key of the action table, as the host's accelerators hand it on.
    BOOL Action(int id) { return host.actions.ActiveCallback(ACTION_TABLE_ID)->ExecuteAction(id); }
    int Param(ParamID id) { return mod->pblock->GetInt(id); }
    float FParam(ParamID id) { return mod->pblock->GetFloat(id); }
    HWND General() const { return host.Rollout(MAP_GENERAL); }
    HWND Chains() const { return host.Rollout(MAP_CHAINS); }
    bool Enabled(MapID map, int id) const { return IsWindowEnabled(GetDlgItem(host.Rollout(map), id)) != FALSE; }
    int Changes() const { return recorder.Count(REFMSG_CHANGE); }

    FakeEditHost host;
    ModPtr mod = NewModifier();
    MessageRecorder recorder{mod.get()};
};

}  // namespace kvtest
