// Parameter maps: control set-up, both directions of the binding, and the dialog procedure's messages.
#include "host/editing/ParameterMap.h"

#include "sdk/CustomControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvhost {

// Listens to the block as one of its dependents: a change, whoever made it, updates the controls.
class ParameterMap::BlockListener : public ReferenceMaker {
public:
    // The block is registered as reference 0 through ReplaceReference; block_ is only ever set in
    // SetReference.
    BlockListener(ParameterMap* map, IParamBlock2* block) : map_(map) { ReplaceReference(0, block, FALSE); }
    ~BlockListener() override {
        // map_ is cleared first so that the SetReference(0, nullptr) this release leads to does
        // not write into the map being destroyed.
        map_ = nullptr;
        ReplaceReference(0, nullptr, FALSE);
    }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
    // A block deleted under the map leaves it bound to nothing.
    void SetReference(int i, RefTargetHandle t) override {
        if (i != 0) return;
        block_ = t;
        // Clearing the map's block_ makes Invalidate, BoundTo and StoreFromControl do nothing from
        // then on.
        if (!t && map_) map_->block_ = nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg, BOOL) override {
        // Only REFMSG_CHANGE refreshes the controls; any other message leaves them as they are.
        if (msg == REFMSG_CHANGE && block_ && map_) map_->Invalidate();
        return REF_SUCCEED;
    }

private:
    ParameterMap* map_;
    RefTargetHandle block_ = nullptr;
};

namespace {

HWND SpinnerOf(HWND dlg, const ParamDef& p) {
    // With two control ids the first is the edit and the second the spinner, as LinkToEdit below
    // expects; with one id that control is the spinner.
    return p.ctrlIds.empty() ? nullptr : GetDlgItem(dlg, p.ctrlIds.size() >= 2 ? p.ctrlIds[1] : p.ctrlIds[0]);
}

float FloatOf(IParamBlock2* b, const ParamDef& p) { return b->GetFloat(p.id); }
int IntOf(IParamBlock2* b, const ParamDef& p) { return b->GetInt(p.id); }

// A custom button is driven through ICustButton and released again; any other control falls back
// to the standard check state.
void SetCheckButton(HWND item, bool on) {
    if (ICustButton* cb = GetICustButton(item)) {
        cb->SetCheck(on ? TRUE : FALSE);
        ReleaseICustButton(cb);
    } else {
        SetButtonCheck(item, on ? TRUE : FALSE);
    }
}

bool CheckButtonState(HWND item) {
    bool on = false;
    if (ICustButton* cb = GetICustButton(item)) {
        on = cb->IsChecked() != FALSE;
        ReleaseICustButton(cb);
    } else {
        on = GetButtonCheck(item) != FALSE;
    }
    return on;
}

}  // namespace

ParameterMap::ParameterMap(IParamBlock2* block, const RolloutDef& def, HWND wnd, Interface* ip)
    : block_(block), def_(def), wnd_(wnd), ip_(ip) {
    if (block_) listener_ = std::make_unique<BlockListener>(this, block_);
    SetUpControls();
    Invalidate();
    // Spinners tell their dialog of changes made with notify; the map stores them.
    SetWindowProc(wnd_, [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // For CC_SPINNER_CHANGE the spinner's control id is taken from LOWORD(w); every WM_COMMAND
        // goes on to the plug-in's procedure, and all other messages answer 0.
        if (msg == CC_SPINNER_CHANGE) StoreFromControl(LOWORD(w));
        else if (msg == WM_COMMAND) return ToProc(msg, w, l);
        return 0;
    });
    // Close clears this registration only if the descriptor still points at this map.
    if (block_) block_->GetDesc()->SetOpenMap(def_.id, this);
}

ParameterMap::~ParameterMap() {
    if (open_) Close();
}

void ParameterMap::SetUpControls() {
    if (!block_) return;
    for (const ParamDef& p : block_->GetDesc()->Params()) {
        // Only parameters of this rollout's map id that name at least one control are set up.
        if (p.mapId != def_.id || p.ctrlIds.empty()) continue;
        if (p.ctrlType == TYPE_SPINNER) {
            ISpinnerControl* s = GetISpinner(SpinnerOf(wnd_, p));
            if (!s) continue;
            if (p.hasRange) {
                if (p.type == TYPE_FLOAT) s->SetLimits(p.fmin, p.fmax, FALSE);
                else s->SetLimits(static_cast<float>(p.imin), static_cast<float>(p.imax), FALSE);
            }
            // A scale of zero or less leaves the spinner's own scale.
            if (p.scale > 0.0f) s->SetScale(p.scale);
            if (p.ctrlIds.size() >= 2) s->LinkToEdit(GetDlgItem(wnd_, p.ctrlIds[0]), p.editType);
            ReleaseISpinner(s);
        } else if (p.ctrlType == TYPE_CHECKBUTTON) {
            if (ICustButton* cb = GetICustButton(GetDlgItem(wnd_, p.ctrlIds[0]))) {
                cb->SetType(CBT_CHECK);
                ReleaseICustButton(cb);
            }
        }
    }
}

void ParameterMap::Invalidate() {
    if (!block_ || !IsWindow(wnd_)) return;
    for (const ParamDef& p : block_->GetDesc()->Params()) {
        if (p.mapId != def_.id || p.ctrlIds.empty()) continue;
        switch (p.ctrlType) {
        case TYPE_SPINNER:
            if (ISpinnerControl* s = GetISpinner(SpinnerOf(wnd_, p))) {
                // Spinners are filled through GetFloat whatever the parameter's type.
                s->SetValue(FloatOf(block_, p), FALSE);
                ReleaseISpinner(s);
            }
            break;
        case TYPE_RADIO: {
            // Example: v = 2 with three ids checks the third button and unchecks the others; a
            // value outside 0..size-1 unchecks them all.
            const int v = IntOf(block_, p);
            for (size_t i = 0; i < p.ctrlIds.size(); ++i)
                SetButtonCheck(GetDlgItem(wnd_, p.ctrlIds[i]), static_cast<int>(i) == v ? TRUE : FALSE);
            break;
        }
        case TYPE_SINGLECHEKBOX:
            SetButtonCheck(GetDlgItem(wnd_, p.ctrlIds[0]), IntOf(block_, p) != 0 ? TRUE : FALSE);
            break;
        case TYPE_CHECKBUTTON:
            SetCheckButton(GetDlgItem(wnd_, p.ctrlIds[0]), IntOf(block_, p) != 0);
            break;
        case TYPE_EDITBOX: {
            HWND item = GetDlgItem(wnd_, p.ctrlIds[0]);
            if (p.type == TYPE_STRING) {
                const char* s = block_->GetStr(p.id);
                // A null string is shown as empty text.
                SetWindowTextA(item, s ? s : "");
            } else {
                char buf[64];
                // %g keeps the text short: 0.5 shows as "0.5", 1e-7 as "1e-07".
                if (p.type == TYPE_FLOAT) std::snprintf(buf, sizeof buf, "%g", static_cast<double>(FloatOf(block_, p)));
                else std::snprintf(buf, sizeof buf, "%d", IntOf(block_, p));
                SetWindowTextA(item, buf);
            }
            break;
        }
        default:
            break;
        }
    }
}

const ParamDef* ParameterMap::BoundTo(int controlId) const {
    if (!block_) return nullptr;
    // The first parameter in descriptor order whose control list holds the id wins when two list
    // the same control.
    for (const ParamDef& p : block_->GetDesc()->Params())
        if (p.mapId == def_.id && std::find(p.ctrlIds.begin(), p.ctrlIds.end(), controlId) != p.ctrlIds.end())
            return &p;
    return nullptr;
}

void ParameterMap::StoreFromControl(int controlId) {
    const ParamDef* bound = BoundTo(controlId);
    if (!bound || !IsWindow(wnd_)) return;
    // The switch below works from a copy rather than the descriptor's own entry while the SetValue
    // calls run.
    const ParamDef p = *bound;
    // Without an interface the write goes to time 0.
    const TimeValue t = ip_ ? ip_->GetTime() : 0;
    switch (p.ctrlType) {
    case TYPE_SPINNER:
        if (ISpinnerControl* s = GetISpinner(SpinnerOf(wnd_, p))) {
            const float v = s->GetFVal();
            const int iv = s->GetIVal();
            // Both readings are taken and the spinner released before the block is written.
            ReleaseISpinner(s);
            if (p.type == TYPE_FLOAT) block_->SetValue(p.id, t, v);
            else block_->SetValue(p.id, t, iv);
        }
        break;
    case TYPE_RADIO: {
        // The radio value is the clicked control's position in ctrlIds: ids {101, 102, 103} with
        // 102 checked store 1; a button that is not checked writes nothing.
        const auto it = std::find(p.ctrlIds.begin(), p.ctrlIds.end(), controlId);
        if (GetButtonCheck(GetDlgItem(wnd_, controlId)))
            block_->SetValue(p.id, t, static_cast<int>(it - p.ctrlIds.begin()));
        break;
    }
    case TYPE_SINGLECHEKBOX:
        block_->SetValue(p.id, t, GetButtonCheck(GetDlgItem(wnd_, controlId)) ? 1 : 0);
        break;
    case TYPE_CHECKBUTTON:
        block_->SetValue(p.id, t, CheckButtonState(GetDlgItem(wnd_, controlId)) ? 1 : 0);
        break;
    case TYPE_EDITBOX: {
        const std::string text = GetWindowTextString(GetDlgItem(wnd_, controlId));
        if (p.type == TYPE_STRING) {
            block_->SetValue(p.id, t, text.c_str());
        } else {
            char* end = nullptr;
            // strtof takes the leading number: "12.5abc" gives 12.5, while "abc" leaves end at the
            // start and nothing is written.
            const float v = std::strtof(text.c_str(), &end);
            if (end != text.c_str()) {
                if (p.type == TYPE_FLOAT) block_->SetValue(p.id, t, v);
                else block_->SetValue(p.id, t, static_cast<int>(std::lround(v)));
            }
        }
        break;
    }
    default:
        break;
    }
}

INT_PTR ParameterMap::ToProc(UINT msg, WPARAM w, LPARAM l) {
    // With no procedure attached, or once the window is gone, messages answer 0.
    if (!proc_ || !IsWindow(wnd_)) return 0;
    return proc_->DlgProc(ip_ ? ip_->GetTime() : 0, this, wnd_, msg, w, l);
}

void ParameterMap::SendCommand(int controlId, int code) {
    // The control id goes in the low word and the notification code in the high word; lParam
    // carries no control handle.
    ToProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), static_cast<WORD>(code)), 0);
}

void ParameterMap::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
    // Attaching the same procedure again does nothing, so it is not freed while still attached.
    if (proc == proc_) return;
    // The host owns an attached procedure: one that is replaced is freed.
    ParamMap2UserDlgProc* old = proc_;
    proc_ = proc;
    // The old procedure is freed before the new one hears WM_INITDIALOG, which it gets only while
    // the map is open.
    if (old) old->DeleteThis();
    if (proc_ && open_) ToProc(WM_INITDIALOG, 0, 0);
}

void ParameterMap::Close() {
    if (!open_) return;
    // WM_DESTROY reaches the procedure while it is still attached; proc_ is cleared before
    // DeleteThis so no later message reaches the freed object.
    ToProc(WM_DESTROY, 0, 0);
    open_ = false;
    ParamMap2UserDlgProc* proc = proc_;
    proc_ = nullptr;
    if (proc) proc->DeleteThis();
    if (block_) {
        ParamBlockDesc2* desc = block_->GetDesc();
        if (desc->GetOpenMap(def_.id) == this) desc->SetOpenMap(def_.id, nullptr);
        // The descriptor must not keep a procedure that is gone.
        if (desc->GetUserDlgProc(def_.id) == proc) desc->SetUserDlgProc(def_.id, nullptr);
    }
    // Removing the window procedure and then the listener ends both sources of calls into this
    // map.
    SetWindowProc(wnd_, nullptr);
    listener_.reset();
}

}  // namespace kvhost
