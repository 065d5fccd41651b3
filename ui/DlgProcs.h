// The dialog procedures attached to the five rollouts while the modifier is open for editing:
// enabling rules, tool bars, tool buttons and one-shot commands beside the parameter maps.
#pragma once
#include "sdk/ParamMap.h"

class Kelvane;

// What the five share: the modifier, and being freed by the host when the rollout closes.
class KelvaneDlgProc : public ParamMap2UserDlgProc {
public:
    explicit KelvaneDlgProc(Kelvane* m) : mod(m) {}
    void DeleteThis() override { delete this; }
    Kelvane* mod;
};

class GeneralDlgProc : public KelvaneDlgProc {
public:
    using KelvaneDlgProc::KelvaneDlgProc;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class TransformDlgProc : public KelvaneDlgProc {
public:
    using KelvaneDlgProc::KelvaneDlgProc;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class GroupDlgProc : public KelvaneDlgProc {
public:
    using KelvaneDlgProc::KelvaneDlgProc;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class ContinuityDlgProc : public KelvaneDlgProc {
public:
    using KelvaneDlgProc::KelvaneDlgProc;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class ChainsDlgProc : public KelvaneDlgProc {
public:
    using KelvaneDlgProc::KelvaneDlgProc;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Each rollout's enabling rules, as its initialisation applies them: controls enabled or disabled
// by the rollout's check boxes and radio buttons.
void EnableGeneralControls(HWND hWnd);
void EnableTransformControls(HWND hWnd);
void EnableGroupControls(HWND hWnd);
void EnableContinuityControls(HWND hWnd);
// Enables the Chains rollout's controls when its "On" box is checked, disables them otherwise.
void EnableChainControls(HWND hWnd);

// Applies the enabling rules of every open rollout again, after a write made in code ("Default",
// a Get UV read) has changed the check boxes behind them. Nothing else: no notification, no tool
// ended, no tool bar built.
void ApplyRolloutEnabling();
