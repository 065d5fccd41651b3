// The host's custom controls on dialog items: tool bars of image buttons, buttons that can stay
// pressed, spinners with their edit fields, and edit fields. Each Get... call answers the control
// interface of a dialog item of the right window class (null otherwise); each interface is given
// back with its Release... call. A control whose window has closed answers nothing and changes
// nothing.
#pragma once
#include "WinTypes.h"
#include "Windows.h"

#include <string>
#include <vector>

// Window classes of the custom controls in dialog templates.
constexpr const char* CUSTEDITWINDOWCLASS = "CustEdit";
constexpr const char* SPINNERWINDOWCLASS = "SpinnerControl";
constexpr const char* CUSTBUTTONWINDOWCLASS = "CustButton";
constexpr const char* CUSTTOOLBARWINDOWCLASS = "CustToolbar";

// Button kinds of tool bars and custom buttons.
enum CustButType { CBT_PUSH = 0, CBT_CHECK = 1 };
enum ToolItemType { CTB_PUSHBUTTON = 0, CTB_CHECKBUTTON = 1, CTB_SEPARATOR = 2 };

class ICustButton {
public:
    virtual ~ICustButton() = default;
    virtual void SetType(CustButType type) = 0;
    virtual CustButType GetType() = 0;
    virtual void SetCheck(BOOL checked) = 0;
    virtual BOOL IsChecked() = 0;
    virtual void Enable(BOOL enable = TRUE) = 0;
    virtual void Disable() { Enable(FALSE); }
    virtual BOOL IsEnabled() = 0;
    virtual void SetText(const char* text) = 0;
    virtual HWND GetHwnd() = 0;
};

// One button added to a tool bar.
class ToolButtonItem {
public:
    ToolButtonItem(ToolItemType itemType, int outEn, int inEn, int outDis, int inDis, int width, int height,
                   int btnWidth, int btnHeight, int itemId, int help = 0, const char* text = nullptr,
                   int orient = 31)
        : type(itemType), outEnabled(outEn), inEnabled(inEn), outDisabled(outDis), inDisabled(inDis),
          imageWidth(width), imageHeight(height), buttonWidth(btnWidth), buttonHeight(btnHeight), id(itemId),
          helpId(help), label(text ? text : ""), orientation(orient) {}
    ToolItemType type;
    int outEnabled, inEnabled, outDisabled, inDisabled;
    int imageWidth, imageHeight;
    int buttonWidth, buttonHeight;
    int id;
    int helpId;
    std::string label;
    int orientation;
};

class ICustToolbar {
public:
    virtual ~ICustToolbar() = default;
    // The image list the buttons draw from; the tool bar does not own it.
    virtual void SetImage(HIMAGELIST list) = 0;
    virtual HIMAGELIST GetImage() = 0;
    // Appends (pos -1) or inserts a button; its pressed state starts released.
    virtual void AddTool(const ToolButtonItem& item, int pos = -1) = 0;
    virtual int GetNumItems() = 0;
    virtual int GetItemID(int index) = 0;
    // The button with that id, or null; give it back with ReleaseICustButton.
    virtual ICustButton* GetICustButton(int id) = 0;
    virtual void Enable(BOOL enable = TRUE) = 0;
    virtual HWND GetHwnd() = 0;
};

class ISpinnerControl {
public:
    virtual ~ISpinnerControl() = default;
    // Value as float or int; with notify the spinner tells its dialog (CC_SPINNER_CHANGE), as a
    // user's change does, so that a parameter map bound to it stores the value.
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;
    virtual void SetValue(float v, int notify) = 0;
    virtual void SetValue(int v, int notify) = 0;
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    virtual float GetMin() = 0;
    virtual float GetMax() = 0;
    virtual void SetScale(float s) = 0;
    virtual void SetAutoScale(BOOL on = TRUE) = 0;
    virtual BOOL GetAutoScale() = 0;
    virtual void SetResetValue(float v) = 0;
    virtual float GetResetValue() = 0;
    virtual void Enable(BOOL enable = TRUE) = 0;
    virtual void Disable() { Enable(FALSE); }
    virtual BOOL IsEnabled() = 0;
    // The edit field that shows the value, linked by the dialog (may be null).
    virtual void LinkToEdit(HWND edit, int editType) = 0;
    virtual HWND GetHwnd() = 0;
};

class ICustEdit {
public:
    virtual ~ICustEdit() = default;
    virtual void GetText(char* text, int max) = 0;
    virtual std::string GetText() = 0;
    virtual void SetText(const char* text) = 0;
    virtual void SetText(float v, int precision = 3) = 0;
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    virtual void Enable(BOOL enable = TRUE) = 0;
    virtual BOOL IsEnabled() = 0;
    virtual HWND GetHwnd() = 0;
};

// The item a tool bar's button (by position) was added with, and its pressed and enabled state;
// false when the tool bar or the position does not exist. For the host's drawing and reports.
bool GetToolbarItem(HWND toolbar, int index, ToolButtonItem* item, bool* checked, bool* enabled);

ICustToolbar* GetICustToolbar(HWND wnd);
void ReleaseICustToolbar(ICustToolbar* tb);
ICustButton* GetICustButton(HWND wnd);
void ReleaseICustButton(ICustButton* b);
ISpinnerControl* GetISpinner(HWND wnd);
void ReleaseISpinner(ISpinnerControl* s);
ICustEdit* GetICustEdit(HWND wnd);
void ReleaseICustEdit(ICustEdit* e);

// Interfaces handed out and not yet released (for tests of balanced Get/Release).
int CustomControlInterfacesOut();
