// The dialog templates of the five rollouts (General, Chains, Group, Transform, Continuity) as data.
#pragma once
#include "sdk/Resources.h"

#include <map>

// Templates by dialog id (resources/ResourceIds.h, DialogId).
std::map<int, DialogTemplate> BuildDialogTemplates();
