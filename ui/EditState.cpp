#include "ui/EditState.h"

IObjParam* editIp = nullptr;
HWND generalRolloutWnd = nullptr;
HWND chainsRolloutWnd = nullptr;
