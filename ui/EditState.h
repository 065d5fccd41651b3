// Module-wide editing state shared by the modifier, its rollouts and its tools. The host edits
// one modifier at a time; this state belongs to the one open for editing.
#pragma once
#include "sdk/Interface.h"
#include "sdk/WinTypes.h"
#include "ui/ToolIds.h"

#include <array>

class CommandMode;
class KVActionCB;

// The host interface while the modifier is open for editing, else null.
extern IObjParam* editIp;
// The keyboard action callback of the open edit, else null.
extern KVActionCB* actionCallback;
// The fifteen tools' command modes by ToolId while the modifier is open, else null.
extern std::array<CommandMode*, TOOL_COUNT> toolModes;
// Windows of the Parameters and Chains rollouts, as their dialog procedures last saw them. They
// outlive their rollouts; a closed rollout's handle resolves to nothing.
extern HWND generalRolloutWnd;
extern HWND chainsRolloutWnd;
