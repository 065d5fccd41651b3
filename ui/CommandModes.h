// The command modes of the fifteen viewport tools. All answer alike (class, id, mouse procedure,
// foreground); entering and leaving a mode mirrors it in its tool-bar button or its parameter.
#pragma once
#include "sdk/CommandMode.h"
#include "sdk/Interface.h"
#include "ui/ToolIds.h"

#include <array>

class Kelvane;

// The fifteen modes by ToolId, each new (the caller deletes them), for the modifier and the host
// interface; their mouse procedures start with their families' starting values.
std::array<CommandMode*, TOOL_COUNT> CreateToolModes(Kelvane* mod, IObjParam* ip);
