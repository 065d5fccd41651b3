// The fake editing host of the editing tests.
#include "ui/EditHostFake.h"

#include "sdk/ClassDesc.h"
#include "sdk/Resources.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "ui/EditState.h"

#include <algorithm>

namespace kvtest {

namespace {

// The bottom mode of the host's stack: PopCommandMode never removes it and DeleteMode ignores it,
// and RightClick drives its single mouse callback when no tool is pushed.
class BaseMode : public CommandMode {
public:
    int Class() override { return SELECT_COMMAND; }
    int ID() override { return 1; }
    MouseCallBack* MouseProc(int* n) override {
        *n = 1;
        return &proc_;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return nullptr; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override {}
    void ExitMode() override {}

private:
    MouseCallBack proc_;
};

}  // namespace

// One open rollout: its dialog window, the block its controls show, the map id that selects its
// ParamDefs, and an optional user dialog proc.
struct FakeEditHost::Map : IParamMap2 {
    HWND wnd = nullptr;
    IParamBlock2* pb = nullptr;
    MapID id = 0;
    ParamMap2UserDlgProc* proc = nullptr;

    HWND GetHWnd() override { return wnd; }
    IParamBlock2* GetParamBlock() override { return pb; }
    MapID GetMapID() override { return id; }
    void SetUserDlgProc(ParamMap2UserDlgProc* p) override {
        proc = p;
        // Setting a proc sends it WM_INITDIALOG at once, as an opening dialog would; a null proc
        // gets no message.
        if (p) p->DlgProc(0, this, wnd, WM_INITDIALOG, 0, 0);
    }
    ParamMap2UserDlgProc* GetUserDlgProc() override { return proc; }
    void Invalidate() override {
        for (const ParamDef& p : pb->GetDesc()->Params()) {
            if (p.mapId != id) continue;
            // Int parameters are read through GetInt, while float and string ones read as 0 here;
            // floats reach their spinner through GetFloat below.
            const int v = p.type == TYPE_FLOAT || p.type == TYPE_STRING ? 0 : pb->GetInt(p.id);
            switch (p.ctrlType) {
            case TYPE_SINGLECHEKBOX: CheckDlgButton(wnd, p.ctrlIds[0], v ? BST_CHECKED : BST_UNCHECKED); break;
            case TYPE_RADIO:
                for (size_t i = 0; i < p.ctrlIds.size(); ++i)
                    CheckDlgButton(wnd, p.ctrlIds[i], static_cast<int>(i) == v ? BST_CHECKED : BST_UNCHECKED);
                break;
            case TYPE_CHECKBUTTON:
                if (ICustButton* b = GetICustButton(GetDlgItem(wnd, p.ctrlIds[0]))) {
                    b->SetType(CBT_CHECK);
                    b->SetCheck(v ? TRUE : FALSE);
                    ReleaseICustButton(b);
                }
                break;
            case TYPE_SPINNER:
                if (ISpinnerControl* s = GetISpinner(GetDlgItem(wnd, p.ctrlIds[1]))) {
                    // ctrlIds[0] is the edit box and ctrlIds[1] the spinner it is linked to.
                    s->LinkToEdit(GetDlgItem(wnd, p.ctrlIds[0]), p.editType);
                    s->SetValue(p.type == TYPE_FLOAT ? pb->GetFloat(p.id) : static_cast<float>(v), FALSE);
                    ReleaseISpinner(s);
                }
                break;
            default: break;
            }
        }
    }
    // Returns the first parameter of this map that lists the control among its ids, or null when
    // none does.
    const ParamDef* Bound(int controlId) const {
        for (const ParamDef& p : pb->GetDesc()->Params())
            if (p.mapId == id && std::find(p.ctrlIds.begin(), p.ctrlIds.end(), controlId) != p.ctrlIds.end())
                return &p;
        return nullptr;
    }
    // A spinner changed with notification: its parameter takes the value.
    void SpinnerChanged(int spinnerId) {
        const ParamDef* p = Bound(spinnerId);
        ISpinnerControl* s = GetISpinner(GetDlgItem(wnd, spinnerId));
        if (p && s) {
            // Float parameters take the spinner's float value and all others its integer value.
            if (p->type == TYPE_FLOAT) pb->SetValue(p->id, 0, s->GetFVal());
            else pb->SetValue(p->id, 0, s->GetIVal());
        }
        if (s) ReleaseISpinner(s);
    }
};

// The stack starts with the base mode, so stack.back() always has a mode to exit.
FakeEditHost::FakeEditHost() : base_(std::make_unique<BaseMode>()) { stack.push_back(base_.get()); }

FakeEditHost::~FakeEditHost() = default;

std::string FakeEditHost::Name(CommandMode* mode) const {
    if (mode == base_.get()) return "base";
    for (int i = 0; i < TOOL_COUNT; ++i)
        if (toolModes[i] == mode) return std::to_string(i);
    // A mode is named "base", its index in toolModes, or "other".
    return "other";
}

std::vector<std::string> FakeEditHost::Stack() const {
    std::vector<std::string> names;
    for (CommandMode* m : stack) names.push_back(Name(m));
    return names;
}

void FakeEditHost::PushCommandMode(CommandMode* mode) {
    // An exit is logged only when the top is not the base mode, but ExitMode is called on the base
    // mode too.
    if (stack.size() > 1) log.push_back("exit " + Name(stack.back()));
    stack.back()->ExitMode();
    stack.push_back(mode);
    log.push_back("enter " + Name(mode));
    mode->EnterMode();
}

void FakeEditHost::PopCommandMode() {
    // Popping leaves the base mode, and the mode that becomes the top gets neither a log entry nor
    // EnterMode.
    if (stack.size() < 2) return;
    log.push_back("exit " + Name(stack.back()));
    stack.back()->ExitMode();
    stack.pop_back();
}

void FakeEditHost::DeleteMode(CommandMode* mode) {
    if (mode == base_.get()) return;
    auto it = std::find(stack.begin(), stack.end(), mode);
    if (it == stack.end()) return;
    // A mode below the top is removed silently; only the current mode logs its exit and gets
    // ExitMode, after it has left the stack.
    const bool current = mode == stack.back();
    if (current) log.push_back("exit " + Name(mode));
    stack.erase(it);
    if (current) mode->ExitMode();
}

void FakeEditHost::OpenParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG) {
    ParamBlockDesc2* pbd = cd->GetParamBlockDesc(0);
    auto* pb = obj->GetParamBlock(0);
    for (const RolloutDef& r : pbd->Rollouts()) {
        auto map = std::make_unique<Map>();
        map->id = r.id;
        map->pb = pb;
        map->wnd = CreateWindowHandle(nullptr, r.dialogId, "#32770", "");
        // One child per control of the module's dialog template.
        if (const DialogTemplate* dlg = FindDialogTemplate(EnsurePluginLoaded(), r.dialogId))
            for (const DialogItemTemplate& item : dlg->items)
                if (item.id != -1) CreateWindowHandle(map->wnd, item.id, item.className, item.caption);
        Map* m = map.get();
        SetWindowProc(map->wnd, [m](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
            // Only spinner changes are handled, with the spinner's control id in the low word of
            // wParam.
            if (msg == CC_SPINNER_CHANGE) m->SpinnerChanged(LOWORD(wParam));
            return 0;
        });
        // The controls show the block's values before the map is announced through SetOpenMap.
        map->Invalidate();
        pbd->SetOpenMap(r.id, map.get());
        maps_.push_back(std::move(map));
    }
}

void FakeEditHost::CloseParamMaps(ClassDesc2* cd, ReferenceMaker*, ULONG) {
    ParamBlockDesc2* pbd = cd->GetParamBlockDesc(0);
    for (auto& map : maps_) {
        if (map->proc) {
            // Each user proc gets WM_DESTROY and is deleted before its map is unhooked and its
            // window destroyed.
            map->proc->DlgProc(0, map.get(), map->wnd, WM_DESTROY, 0, 0);
            map->proc->DeleteThis();
        }
        pbd->SetOpenMap(map->id, nullptr);
        pbd->SetUserDlgProc(map->id, nullptr);
        DestroyWindow(map->wnd);
    }
    maps_.clear();
}

HWND FakeEditHost::Rollout(MapID map) const {
    for (const auto& m : maps_)
        if (m->id == map) return m->wnd;
    return nullptr;
}

void FakeEditHost::Click(MapID mapId, int controlId) {
    Map* map = nullptr;
    for (const auto& m : maps_)
        if (m->id == mapId) map = m.get();
    if (!map) return;
    if (const ParamDef* p = map->Bound(controlId)) {
        HWND item = GetDlgItem(map->wnd, controlId);
        if (p->ctrlType == TYPE_SINGLECHEKBOX) {
            // The checkbox flips its own check and writes 1 or 0 to its parameter.
            const bool on = !GetButtonCheck(item);
            SetButtonCheck(item, on);
            map->pb->SetValue(p->id, 0, on ? 1 : 0);
        } else if (p->ctrlType == TYPE_RADIO) {
            const auto it = std::find(p->ctrlIds.begin(), p->ctrlIds.end(), controlId);
            // The radio stores the clicked id's position in ctrlIds (clicking the third id stores
            // 2), and Invalidate then re-checks every button of the group.
            map->pb->SetValue(p->id, 0, static_cast<int>(it - p->ctrlIds.begin()));
            map->Invalidate();
        } else if (p->ctrlType == TYPE_CHECKBUTTON) {
            ICustButton* b = GetICustButton(item);
            // When the custom button cannot be found, the parameter is set to 0.
            const BOOL on = b && !b->IsChecked();
            if (b) {
                b->SetCheck(on);
                ReleaseICustButton(b);
            }
            map->pb->SetValue(p->id, 0, on ? 1 : 0);
        }
    }
    // The user proc gets WM_COMMAND for any control, bound or not, after the block has taken the
    // new value.
    if (map->proc) map->proc->DlgProc(0, map, map->wnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), 0), 0);
}

void FakeEditHost::SetSpinner(MapID mapId, int spinnerId, float value) {
    if (ISpinnerControl* s = GetISpinner(GetDlgItem(Rollout(mapId), spinnerId))) {
        // TRUE asks for notification, so the rollout's window proc gets CC_SPINNER_CHANGE and
        // SpinnerChanged writes the value to the block.
        s->SetValue(value, TRUE);
        ReleaseISpinner(s);
    }
}

int FakeEditHost::RightClick() {
    int n = 0;
    MouseCallBack* proc = GetCommandMode()->MouseProc(&n);
    // The right click reaches the current mode's first callback at the point (5, 5), and the
    // callback's result is returned.
    return proc->proc(nullptr, MOUSE_PROPCLICK, 0, 0, IPoint2(5, 5));
}

// Returns 1 when the button is checked, 0 when it is not, and -1 when the tool bar or the button
// is missing.
int ToolButtonChecked(HWND rollout, int toolbarId, int buttonId) {
    ICustToolbar* tb = GetICustToolbar(GetDlgItem(rollout, toolbarId));
    if (!tb) return -1;
    int state = -1;
    if (ICustButton* b = tb->GetICustButton(buttonId)) {
        state = b->IsChecked() ? 1 : 0;
        ReleaseICustButton(b);
    }
    ReleaseICustToolbar(tb);
    return state;
}

}  // namespace kvtest
