// The modify panel: the rollouts of an object open for editing, each a window built from its
// dialog template (one child per control) with its parameter map, in the descriptor's order.
#pragma once
#include "host/editing/EditingRuntime.h"
#include "host/editing/ParameterMap.h"
#include "sdk/ClassDesc.h"
#include "sdk/Resources.h"

#include <memory>
#include <string>
#include <vector>

namespace kvhost {

struct OpenRollout {
    ClassDesc2* cd = nullptr;
    int dialogId = 0;
    std::string title;
    bool collapsed = false;
    HWND wnd = nullptr;
    DialogTemplate tpl;
    std::vector<HWND> items;  // one per template item, in template order
    std::unique_ptr<ParameterMap> map;
};

class RolloutPanel {
public:
    RolloutPanel() = default;
    ~RolloutPanel();
    RolloutPanel(const RolloutPanel&) = delete;
    RolloutPanel& operator=(const RolloutPanel&) = delete;

    // Opens the rollouts of every auto-UI block descriptor of cd for obj; closes them.
    void Open(ClassDesc2* cd, ReferenceMaker* obj, Interface* ip);
    void Close(ClassDesc2* cd);
    void CloseAll();
    bool Empty() const { return rollouts_.empty(); }
    // The open rollout with that dialog id, or null.
    OpenRollout* Find(int dialogId);
    std::vector<RolloutView> Views() const;

private:
    std::vector<std::unique_ptr<OpenRollout>> rollouts_;
};

// The block of obj made from descriptor desc, or null.
IParamBlock2* FindBlock(ReferenceMaker* obj, ParamBlockDesc2* desc);

}  // namespace kvhost
