// The host's core interface: the current time and the action manager. Constructing one installs
// it as the interface plug-ins reach through GetCOREInterface.
#pragma once
#include "sdk/Interface.h"

namespace kvhost {

class CoreInterface : public IObjParam {
public:
    CoreInterface();
    ~CoreInterface() override;
    CoreInterface(const CoreInterface&) = delete;
    CoreInterface& operator=(const CoreInterface&) = delete;

    TimeValue GetTime() override { return time_; }
    void SetTime(TimeValue t) { time_ = t; }
    IActionManager* GetActionManager() override { return &actions_; }
    ActionManager& Actions() { return actions_; }

private:
    TimeValue time_ = 0;
    ActionManager actions_;
};

}  // namespace kvhost
