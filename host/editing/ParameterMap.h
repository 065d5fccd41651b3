// The parameter map of one open rollout: binds the controls to the block's parameters both ways
// (a user's change writes the block; a block change updates the controls and sends the dialog
// procedure nothing) and hands the plug-in's dialog procedure its WM_INITDIALOG, WM_COMMAND and
// WM_DESTROY.
#pragma once
#include "sdk/Interface.h"
#include "sdk/ParamMap.h"

#include <memory>

namespace kvhost {

class ParameterMap : public IParamMap2 {
public:
    // Sets the controls from the block and registers itself as the descriptor's open map.
    ParameterMap(IParamBlock2* block, const RolloutDef& def, HWND wnd, Interface* ip);
    ~ParameterMap() override;
    ParameterMap(const ParameterMap&) = delete;
    ParameterMap& operator=(const ParameterMap&) = delete;

    HWND GetHWnd() override { return wnd_; }
    IParamBlock2* GetParamBlock() override { return block_; }
    MapID GetMapID() override { return def_.id; }
    void SetUserDlgProc(ParamMap2UserDlgProc* proc) override;
    ParamMap2UserDlgProc* GetUserDlgProc() override { return proc_; }
    void Invalidate() override;

    // The parameter bound to a control of the rollout, or null.
    const ParamDef* BoundTo(int controlId) const;
    // A user changed the control: the bound parameter (if any) takes the control's state.
    void StoreFromControl(int controlId);
    // WM_COMMAND for the control to the dialog procedure.
    void SendCommand(int controlId, int code);
    // The rollout closes: WM_DESTROY to the procedure, which is then freed; the map is no longer open.
    void Close();

private:
    class BlockListener;
    void SetUpControls();
    INT_PTR ToProc(UINT msg, WPARAM w, LPARAM l);
    IParamBlock2* block_;
    RolloutDef def_;
    HWND wnd_;
    Interface* ip_;
    ParamMap2UserDlgProc* proc_ = nullptr;
    std::unique_ptr<BlockListener> listener_;
    bool open_ = true;
};

}  // namespace kvhost
