// Module-wide editing state shared by the modifier, its rollouts and its tools.
#pragma once
#include "sdk/Interface.h"
#include "sdk/WinTypes.h"

// The host interface while the modifier is open for editing, else null.
extern IObjParam* editIp;
// Windows of the Parameters and Chains rollouts, as their dialog procedures last saw them.
extern HWND generalRolloutWnd;
extern HWND chainsRolloutWnd;
