// The module-wide editing state.
#include "ui/EditState.h"

IObjParam* editIp = nullptr;
KVActionCB* actionCallback = nullptr;
// Filled by BeginEditParams; EndEditParams deletes every mode and nulls each slot.
std::array<CommandMode*, TOOL_COUNT> toolModes{};
HWND generalRolloutWnd = nullptr;
HWND chainsRolloutWnd = nullptr;
