/*
 * Answers GetCOREInterface with the host's installed interface, or else a built-in one that
 * reports time 0 and owns its own action manager.
 */
#include "Interface.h"

namespace {

class BasicInterface : public Interface {
public:
    TimeValue GetTime() override { return 0; }
    IActionManager* GetActionManager() override { return &actions_; }

private:
    ActionManager actions_;
};

Interface* installed = nullptr;

}  // namespace

Interface* GetCOREInterface() {
    static BasicInterface basic;
    return installed ? installed : &basic;
}

void SetCOREInterface(Interface* ip) { installed = ip; }
