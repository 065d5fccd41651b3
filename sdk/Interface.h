// The host's core interface as plug-ins reach it through GetCOREInterface. A host installs its
// own; until then a basic one with time 0 and an action manager answers.
#pragma once
#include "Actions.h"
#include "Interval.h"

class Interface {
public:
    virtual ~Interface() = default;
    virtual TimeValue GetTime() = 0;
    virtual IActionManager* GetActionManager() = 0;
};

// The interface handed to objects while they are open for editing.
class IObjParam : public Interface {};

Interface* GetCOREInterface();
// Installs the host's interface (null restores the basic one).
void SetCOREInterface(Interface* ip);
