// Parameter maps: the host's binding of a block's parameters to the controls of one rollout, and
// the dialog procedure a plug-in attaches to a rollout for what the map cannot do itself.
#pragma once
#include "ParamBlock.h"
#include "Windows.h"

class ParamMap2UserDlgProc;

class IParamMap2 {
public:
    virtual ~IParamMap2() = default;
    virtual HWND GetHWnd() = 0;
    virtual IParamBlock2* GetParamBlock() = 0;
    virtual MapID GetMapID() = 0;
    // Attaches the procedure; on an open rollout it then receives WM_INITDIALOG.
    virtual void SetUserDlgProc(ParamMap2UserDlgProc* proc) = 0;
    virtual ParamMap2UserDlgProc* GetUserDlgProc() = 0;
    // Sets every bound control from the block again.
    virtual void Invalidate() = 0;
};

// Handler that a plug-in attaches to a rollout of a block descriptor. The host hands it the
// rollout's WM_INITDIALOG, WM_COMMAND and WM_DESTROY, and frees it through DeleteThis when the
// rollout closes.
class ParamMap2UserDlgProc {
public:
    virtual ~ParamMap2UserDlgProc() = default;
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
};
