// User actions on rollout controls.
#include "host/editing/ControlActions.h"

#include "host/EchoText.h"
#include "host/ParamValues.h"
#include "host/editing/ControlKinds.h"
#include "sdk/CustomControls.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvhost {

namespace {

int TemplateIndex(const OpenRollout& r, HWND item) {
    const auto it = std::find(r.items.begin(), r.items.end(), item);
    return it == r.items.end() ? -1 : static_cast<int>(it - r.items.begin());
}

// The radio buttons that go with one: those of its parameter, else the run of radio buttons
// around it in template order.
std::vector<HWND> RadioGroup(const OpenRollout& r, int controlId, HWND item) {
    std::vector<HWND> group;
    if (const ParamDef* p = r.map->BoundTo(controlId); p && p->ctrlType == TYPE_RADIO) {
        for (int id : p->ctrlIds) group.push_back(GetDlgItem(r.wnd, id));
        return group;
    }
    const int at = TemplateIndex(r, item);
    int first = at, last = at;
    while (first > 0 && ControlKind(r.items[first - 1]) == "radio" && !(r.tpl.items[first].style & WS_GROUP)) --first;
    while (last + 1 < static_cast<int>(r.items.size()) && ControlKind(r.items[last + 1]) == "radio" &&
           !(r.tpl.items[last + 1].style & WS_GROUP))
        ++last;
    for (int i = first; i <= last && i >= 0; ++i) group.push_back(r.items[i]);
    return group;
}

// The spinner a value typed into a control goes to: the control itself or the spinner of its edit.
HWND SpinnerFor(const OpenRollout& r, int controlId, HWND item) {
    const std::string kind = ControlKind(item);
    if (kind == "spinner") return item;
    if (kind != "custedit") return nullptr;
    if (const ParamDef* p = r.map->BoundTo(controlId))
        if (p->ctrlType == TYPE_SPINNER && p->ctrlIds.size() >= 2 && p->ctrlIds[0] == controlId)
            return GetDlgItem(r.wnd, p->ctrlIds[1]);
    // An edit not bound to a parameter goes with the spinner that follows it in the template.
    const int at = TemplateIndex(r, item);
    if (at >= 0 && at + 1 < static_cast<int>(r.items.size()) && ControlKind(r.items[at + 1]) == "spinner")
        return r.items[at + 1];
    return nullptr;
}

}  // namespace

bool ParseTypedNumber(const std::string& text, double& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (end != s + text.size()) return false;
    out = errno == ERANGE && v == 0.0 ? std::copysign(std::numeric_limits<double>::denorm_min(), v) : v;
    return true;
}

std::string RefusedValueText(ControlResult result, const std::string& given) {
    std::string quoted = "\"";
    quoted += ClipText(given);
    quoted += '"';
    if (result == ControlResult::NanValue) return "takes a finite number, not " + quoted;
    if (result == ControlResult::TooSmall) return "takes a finite number, not " + quoted + ": " + TooSmallForFloatText();
    return "takes a number, not " + quoted;
}

ControlResult PressButton(OpenRollout& r, int controlId) {
    HWND item = GetDlgItem(r.wnd, controlId);
    if (!item) return ControlResult::NoControl;
    const std::string kind = ControlKind(item);
    if (kind != "pushbutton" && kind != "custbutton") return ControlResult::WrongKind;
    if (!IsWindowEnabled(item)) return ControlResult::Disabled;
    if (ICustButton* b = GetICustButton(item)) {
        if (b->GetType() == CBT_CHECK) b->SetCheck(b->IsChecked() ? FALSE : TRUE);
        ReleaseICustButton(b);
    }
    r.map->StoreFromControl(controlId);
    r.map->SendCommand(controlId, 0);
    return ControlResult::Done;
}

ControlResult PressCheck(OpenRollout& r, int controlId) {
    HWND item = GetDlgItem(r.wnd, controlId);
    if (!item) return ControlResult::NoControl;
    const std::string kind = ControlKind(item);
    if (kind != "checkbox" && kind != "radio") return ControlResult::WrongKind;
    if (!IsWindowEnabled(item)) return ControlResult::Disabled;
    if (kind == "checkbox") {
        SetButtonCheck(item, GetButtonCheck(item) ? FALSE : TRUE);
    } else {
        for (HWND other : RadioGroup(r, controlId, item)) SetButtonCheck(other, FALSE);
        SetButtonCheck(item, TRUE);
    }
    r.map->StoreFromControl(controlId);
    r.map->SendCommand(controlId, 0);
    return ControlResult::Done;
}

ControlResult SpinTo(OpenRollout& r, int controlId, double value) {
    HWND item = GetDlgItem(r.wnd, controlId);
    if (!item) return ControlResult::NoControl;
    HWND spin = SpinnerFor(r, controlId, item);
    if (!spin) return ControlResult::WrongKind;
    const ParamDef* p = r.map->BoundTo(GetDlgCtrlID(spin));
    const bool integral = p ? p->type != TYPE_FLOAT : false;
    // Beyond the largest float a value rounds to an infinity, which the spinner clamps like any
    // value out of its range; nan (which no limit clamps: a whole-number spinner stored 0) and, on
    // a float spinner, values that only a subnormal float (or none) holds are refused, as the
    // evaluation and the scene file cannot use them.
    const float f = static_cast<float>(value);
    if (std::isnan(value)) return ControlResult::NanValue;
    if (!integral && TooSmallForFloat(value)) return ControlResult::TooSmall;
    if (!IsWindowEnabled(item) || !IsWindowEnabled(spin)) return ControlResult::Disabled;
    ISpinnerControl* s = GetISpinner(spin);
    if (!s) return ControlResult::WrongKind;
    // The spinner clamps to its limits and tells the map, which stores the value.
    if (integral && std::isfinite(value) && std::fabs(value) < 2.0e9) s->SetValue(static_cast<int>(std::lround(value)), TRUE);
    else s->SetValue(f, TRUE);
    ReleaseISpinner(s);
    r.map->SendCommand(controlId, 0);
    return ControlResult::Done;
}

ControlResult TypeText(OpenRollout& r, int controlId, const std::string& text) {
    HWND item = GetDlgItem(r.wnd, controlId);
    if (!item) return ControlResult::NoControl;
    if (ControlKind(item) != "custedit") return ControlResult::WrongKind;
    if (SpinnerFor(r, controlId, item)) {
        double v = 0.0;
        if (!ParseTypedNumber(text, v)) return ControlResult::WrongKind;
        return SpinTo(r, controlId, v);
    }
    if (!IsWindowEnabled(item)) return ControlResult::Disabled;
    SetWindowTextA(item, text.c_str());
    r.map->StoreFromControl(controlId);
    r.map->SendCommand(controlId, 0);
    return ControlResult::Done;
}

ControlResult PressToolButton(OpenRollout& r, int toolbarId, int buttonId) {
    HWND bar = GetDlgItem(r.wnd, toolbarId);
    if (!bar) return ControlResult::NoControl;
    ICustToolbar* tb = GetICustToolbar(bar);
    if (!tb) return ControlResult::WrongKind;
    ICustButton* b = tb->GetICustButton(buttonId);
    ReleaseICustToolbar(tb);
    if (!b) return ControlResult::NoControl;
    ControlResult result = ControlResult::Done;
    if (!IsWindowEnabled(bar) || !b->IsEnabled()) result = ControlResult::Disabled;
    else if (b->GetType() == CBT_CHECK) b->SetCheck(b->IsChecked() ? FALSE : TRUE);
    ReleaseICustButton(b);
    // The tool bar tells its dialog which button was pressed.
    if (result == ControlResult::Done) r.map->SendCommand(buttonId, 0);
    return result;
}

}  // namespace kvhost
