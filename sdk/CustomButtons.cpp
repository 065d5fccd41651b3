// Tool bars with their buttons, and custom buttons: a tool bar keeps its buttons in its window's
// data; a custom button's check and enabled state are its window's.
#include "CustomControlState.h"

using namespace ccdetail;

namespace {

// Kept in a custom button window's data. It holds only the push or check kind: the button's check
// and enabled state are read from and written to the window itself.
struct CustButtonData : WindowData {
    CustButType type = CBT_PUSH;
};

// One entry of a tool bar's list. Its checked and enabled state live here rather than in any
// window, so only the interfaces and GetToolbarItem see them.
struct ToolbarButton {
    ToolButtonItem item;
    bool checked = false;
    bool enabled = true;
};

struct ToolbarData : WindowData {
    HIMAGELIST images = nullptr;
    std::vector<ToolbarButton> buttons;
    // Answers the first non-separator button with that id, so a separator's id never matches and,
    // with duplicate ids, the earliest in list order wins. Null when nothing matches.
    ToolbarButton* Find(int id) {
        for (ToolbarButton& b : buttons)
            if (b.item.type != CTB_SEPARATOR && b.item.id == id) return &b;
        return nullptr;
    }
};

// A button of a tool bar (toolbar set) or a custom button window.
class CustButtonIface : public ICustButton {
public:
    // Each object raises the shared count and its destructor lowers it, so the count balances only
    // when every object handed out is deleted through a Release call. A toolId of -1 means wnd is
    // a custom button window; 0 or above names a button of the tool bar wnd.
    CustButtonIface(HWND wnd, int toolId) : wnd_(wnd), toolId_(toolId) { ++InterfacesOut(); }
    ~CustButtonIface() override { --InterfacesOut(); }

    // Only CBT_CHECK makes a check button; any other value gives a push button.
    void SetType(CustButType type) override {
        if (ToolbarButton* b = Tool()) b->item.type = type == CBT_CHECK ? CTB_CHECKBUTTON : CTB_PUSHBUTTON;
        else if (auto* d = Button()) d->type = type;
    }
    // Falls back to CBT_PUSH once the window has closed or the button is gone.
    CustButType GetType() override {
        if (ToolbarButton* b = Tool()) return b->item.type == CTB_CHECKBUTTON ? CBT_CHECK : CBT_PUSH;
        if (auto* d = Button()) return d->type;
        return CBT_PUSH;
    }
    void SetCheck(BOOL checked) override {
        if (ToolbarButton* b = Tool()) b->checked = checked != FALSE;
        else if (Button()) SetButtonCheck(wnd_, checked);
    }
    BOOL IsChecked() override {
        if (ToolbarButton* b = Tool()) return b->checked ? TRUE : FALSE;
        return Button() ? GetButtonCheck(wnd_) : FALSE;
    }
    void Enable(BOOL enable) override {
        if (ToolbarButton* b = Tool()) b->enabled = enable != FALSE;
        else if (Button()) EnableWindow(wnd_, enable);
    }
    BOOL IsEnabled() override {
        if (ToolbarButton* b = Tool()) return b->enabled ? TRUE : FALSE;
        return Button() ? IsWindowEnabled(wnd_) : FALSE;
    }
    void SetText(const char* text) override {
        if (ToolbarButton* b = Tool()) b->item.label = text ? text : "";
        else if (Button()) SetWindowTextA(wnd_, text);
    }
    HWND GetHwnd() override { return IsWindow(wnd_) ? wnd_ : nullptr; }

private:
    // Looked up anew on every call, so no pointer into the button vector is kept after AddTool may
    // have moved its elements. DataOf also creates empty tool bar data on first use.
    ToolbarButton* Tool() {
        if (toolId_ < 0) return nullptr;
        auto* d = DataOf<ToolbarData>(wnd_, CUSTTOOLBARWINDOWCLASS);
        return d ? d->Find(toolId_) : nullptr;
    }
    // Null for a tool bar button, so a button id never reaches the window calls.
    CustButtonData* Button() { return toolId_ < 0 ? DataOf<CustButtonData>(wnd_, CUSTBUTTONWINDOWCLASS) : nullptr; }
    HWND wnd_;
    int toolId_;
};

class ToolbarIface : public ICustToolbar {
public:
    explicit ToolbarIface(HWND wnd) : wnd_(wnd) { ++InterfacesOut(); }
    ~ToolbarIface() override { --InterfacesOut(); }

    void SetImage(HIMAGELIST list) override {
        if (ToolbarData* d = Data()) d->images = list;
    }
    HIMAGELIST GetImage() override {
        ToolbarData* d = Data();
        return d ? d->images : nullptr;
    }
    // A pos outside 0 .. size - 1 appends. With 3 buttons, pos 1 inserts before the second, and
    // pos 3 or -1 appends. A new button always starts released and enabled.
    void AddTool(const ToolButtonItem& item, int pos) override {
        ToolbarData* d = Data();
        if (!d) return;
        ToolbarButton b{item, false, true};
        if (pos < 0 || pos >= static_cast<int>(d->buttons.size())) d->buttons.push_back(b);
        else d->buttons.insert(d->buttons.begin() + pos, b);
    }
    int GetNumItems() override {
        ToolbarData* d = Data();
        return d ? static_cast<int>(d->buttons.size()) : 0;
    }
    // Separators answer their id too; -1 for a bad index or a missing tool bar.
    int GetItemID(int index) override {
        ToolbarData* d = Data();
        if (!d || index < 0 || index >= static_cast<int>(d->buttons.size())) return -1;
        return d->buttons[index].item.id;
    }
    // An object is made only when a non-separator button has that id. It keeps the id rather than
    // the position, so it follows its button when others are inserted before it.
    ICustButton* GetICustButton(int id) override {
        ToolbarData* d = Data();
        return d && d->Find(id) ? new CustButtonIface(wnd_, id) : nullptr;
    }
    // Enables the tool bar window only; the buttons' own enabled flags stay as they are.
    void Enable(BOOL enable) override {
        if (Data()) EnableWindow(wnd_, enable);
    }
    HWND GetHwnd() override { return IsWindow(wnd_) ? wnd_ : nullptr; }

private:
    ToolbarData* Data() { return DataOf<ToolbarData>(wnd_, CUSTTOOLBARWINDOWCLASS); }
    HWND wnd_;
};

}  // namespace

// Indexes by position, separators included. Each out pointer may be null, and then it is skipped.
bool GetToolbarItem(HWND toolbar, int index, ToolButtonItem* item, bool* checked, bool* enabled) {
    auto* d = DataOf<ToolbarData>(toolbar, CUSTTOOLBARWINDOWCLASS);
    if (!d || index < 0 || index >= static_cast<int>(d->buttons.size())) return false;
    const ToolbarButton& b = d->buttons[index];
    if (item) *item = b.item;
    if (checked) *checked = b.checked;
    if (enabled) *enabled = b.enabled;
    return true;
}

// The class is checked here, and the interface checks it again on every call.
ICustToolbar* GetICustToolbar(HWND wnd) { return IsClass(wnd, CUSTTOOLBARWINDOWCLASS) ? new ToolbarIface(wnd) : nullptr; }
void ReleaseICustToolbar(ICustToolbar* tb) { delete tb; }
ICustButton* GetICustButton(HWND wnd) { return IsClass(wnd, CUSTBUTTONWINDOWCLASS) ? new CustButtonIface(wnd, -1) : nullptr; }
void ReleaseICustButton(ICustButton* b) { delete b; }
