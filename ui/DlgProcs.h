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

// Enables the Chains rollout's controls when its "On" box is checked, disables them otherwise.
void EnableChainControls(HWND hWnd);
