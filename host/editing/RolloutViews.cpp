// What a user sees of the open rollouts: every control's kind, caption, state and values.
#include "host/editing/ControlKinds.h"
#include "host/editing/RolloutPanel.h"
#include "sdk/CustomControls.h"

namespace kvhost {

namespace {

// The spinner that shows a control's value: the control itself or the spinner linked to an edit.
HWND ValueSpinner(const OpenRollout& r, size_t index) {
    // Index i of items matches index i of tpl.items because the panel builds one child per
    // template item in order.
    HWND item = r.items[index];
    if (GetClassNameString(item) == SPINNERWINDOWCLASS) return item;
    if (GetClassNameString(item) != CUSTEDITWINDOWCLASS) return nullptr;
    const int id = r.tpl.items[index].id;
    // An edit reports a value only when its bound parameter is a spinner parameter listing this
    // edit first; the spinner is then its second id.
    if (const ParamDef* p = r.map ? r.map->BoundTo(id) : nullptr)
        if (p->ctrlType == TYPE_SPINNER && p->ctrlIds.size() >= 2 && p->ctrlIds[0] == id)
            return GetDlgItem(r.wnd, p->ctrlIds[1]);
    return nullptr;
}

void FillToolbar(HWND bar, ControlView& v) {
    if (ICustToolbar* tb = GetICustToolbar(bar)) {
        // A toolbar without an ICustToolbar interface reports no images.
        v.images = tb->GetImage();
        ReleaseICustToolbar(tb);
    }
    const bool barEnabled = IsWindowEnabled(bar) != FALSE;
    // The placeholder is overwritten by GetToolbarItem; the loop stops at the first index for
    // which it returns false.
    ToolButtonItem item(CTB_PUSHBUTTON, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    bool checked = false, enabled = false;
    for (int i = 0; GetToolbarItem(bar, i, &item, &checked, &enabled); ++i) {
        // Separators are left out, so a button's position in v.buttons can differ from its toolbar
        // index.
        if (item.type == CTB_SEPARATOR) continue;
        // A button of a disabled bar is disabled as the user sees it.
        v.buttons.push_back({item.id, checked, enabled && barEnabled, item.outEnabled, item.inEnabled});
    }
}

}  // namespace

std::vector<RolloutView> RolloutPanel::Views() const {
    // One view per open rollout in panel order, its controls in template order.
    std::vector<RolloutView> out;
    for (const auto& rp : rollouts_) {
        const OpenRollout& r = *rp;
        RolloutView rv;
        rv.dialogId = r.dialogId;
        rv.title = r.title;
        rv.collapsed = r.collapsed;
        rv.wnd = r.wnd;
        rv.cx = r.tpl.cx;
        rv.cy = r.tpl.cy;
        for (size_t i = 0; i < r.items.size(); ++i) {
            const DialogItemTemplate& t = r.tpl.items[i];
            HWND item = r.items[i];
            ControlView v;
            v.id = t.id;
            v.kind = ControlKind(item);
            // The template caption is the default; buttons replace it below with their live window
            // text.
            v.caption = t.caption;
            v.enabled = IsWindowEnabled(item) != FALSE;
            v.x = t.x;
            v.y = t.y;
            v.cx = t.cx;
            v.cy = t.cy;
            // The style is read from the live window, not the template.
            v.style = GetWindowStyle(item);
            if (v.kind == "radio" || v.kind == "checkbox" || v.kind == "pushbutton") {
                v.caption = GetWindowTextString(item);
                // Push buttons report no checked state.
                if (v.kind != "pushbutton") v.checked = GetButtonCheck(item) != FALSE;
            } else if (v.kind == "custbutton") {
                v.caption = GetWindowTextString(item);
                if (ICustButton* b = GetICustButton(item)) {
                    // Only check-type custom buttons report a checked state; others keep the
                    // default.
                    if (b->GetType() == CBT_CHECK) v.checked = b->IsChecked() != FALSE;
                    ReleaseICustButton(b);
                }
            } else if (v.kind == "custedit" || v.kind == "text") {
                // Edits and static texts report their current window text.
                v.text = GetWindowTextString(item);
            } else if (v.kind == "toolbar") {
                FillToolbar(item, v);
            }
            // This applies on top of the kind-specific data: a spinner and its linked edit both
            // report the spinner's float value and limits.
            if (HWND spin = ValueSpinner(r, i)) {
                if (ISpinnerControl* s = GetISpinner(spin)) {
                    v.value = s->GetFVal();
                    v.min = s->GetMin();
                    v.max = s->GetMax();
                    ReleaseISpinner(s);
                }
            }
            rv.controls.push_back(std::move(v));
        }
        out.push_back(std::move(rv));
    }
    return out;
}

}  // namespace kvhost
