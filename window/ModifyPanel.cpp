/*
 * Draws the modify panel with Dear ImGui each frame from the views the editing runtime holds, and
 * sends each click or confirmed text back to it. Draw shows the modifier's stack entry and, when
 * the modifier is open, each rollout through Rollout, which places its controls in a fixed-size
 * child window through Control. Control picks a widget by the control's kind and routes every
 * action through one helper: it calls the runtime, turns the result into a message with Report,
 * then runs the host's loop. Exceptions from the runtime become the message string and never leave
 * the frame. Across frames the panel keeps only the text being typed into an edit, keyed by ImGui
 * ID, and whether the held spinner arrow has been dragged.
 */
#include "window/ModifyPanel.h"

#include "host/EchoText.h"
#include "host/FailureText.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvwindow {

namespace {

constexpr int kGroupBox = 0x7;  // BUTTON style of a group box

// A group box is a text control with id -1 whose low four style bits equal kGroupBox; Rollout uses
// this test to draw such boxes before every other control.
bool IsGroupBox(const kvhost::ControlView& v) { return v.kind == "text" && v.id == -1 && (v.style & 0xF) == kGroupBox; }

// The modifier keys held in this frame, in the shift, ctrl, alt order HeldKeys takes; every click
// sends them.
kvhost::HeldKeys Keys() {
    const ImGuiIO& io = ImGui::GetIO();
    return {io.KeyShift, io.KeyCtrl, io.KeyAlt};
}

// ImGui hides the part after "##" but includes it in the ID, so two controls with the same caption
// in one rollout keep separate state.
std::string Label(const std::string& caption, int index) { return caption + "##c" + std::to_string(index); }

// %g gives the short form for the spinner's tooltip: for example 0.5 shows as "0.5" and 10 as
// "10".
std::string Shown(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// The result is the widest rollout in dialog units, at least 108, converted to pixels plus 30. For
// example, rollouts no wider than 108 give 108 * 6 / 4 = 162, so 192 pixels. With no runtime the
// same minimum holds.
int ModifyPanel::Width(const kvhost::EditingRuntime* rt) {
    int widest = 108;  // the rollouts' usual width in dialog units
    if (rt)
        for (const kvhost::RolloutView& r : rt->Rollouts()) widest = std::max(widest, r.cx);
    return DialogX(widest) + 30;
}

void ModifyPanel::Draw(kvhost::EditingRuntime* rt, std::string& message) {
    if (!rt) {
        ImGui::TextDisabled("No mesh: File > Open mesh");
        return;
    }
    if (rt->Collapsed()) {
        ImGui::TextDisabled("The stack was collapsed");
        return;
    }
    ImGui::TextUnformatted("Modifier stack");
    const bool open = rt->IsOpen();
    // A click on the entry opens or closes the modifier, and the frame ends here; rollouts are
    // drawn again from the next frame on, as the runtime then holds them.
    if (ImGui::Selectable("  Kelvane", open)) {
        try {
            if (open) rt->Close();
            else rt->Open();
            rt->RunLoop();
        } catch (const std::exception& e) {
            message = kvhost::FailureText(e);
        }
        return;
    }
    ImGui::Separator();
    if (!open) {
        ImGui::TextDisabled("Click Kelvane to edit it");
        return;
    }
    for (const kvhost::RolloutView& r : rt->Rollouts()) Rollout(*rt, r, message);
}

void ModifyPanel::Rollout(kvhost::EditingRuntime& rt, const kvhost::RolloutView& r, std::string& message) {
    ImGui::PushID(r.dialogId);
    // The header's open state is set every frame from the runtime's view, so the runtime stays the
    // only record of it. A user's click only changes what CollapsingHeader returns in this frame.
    ImGui::SetNextItemOpen(!r.collapsed, ImGuiCond_Always);
    const bool shown = ImGui::CollapsingHeader(r.title.c_str());
    // When shown equals collapsed, the user has just toggled the header. For example, a collapsed
    // rollout that is clicked returns shown true, which sends SetCollapsed(dialogId, false).
    if (shown == r.collapsed) {
        try {
            rt.SetCollapsed(r.dialogId, !shown);
            rt.RunLoop();
        } catch (const std::exception& e) {
            message = kvhost::FailureText(e);
        }
    }
    if (shown) {
        // The child window has the rollout's template size in pixels and does not scroll, so
        // controls placed at their template coordinates stay inside it.
        ImGui::BeginChild("rollout", ImVec2(static_cast<float>(DialogX(r.cx)), static_cast<float>(DialogY(r.cy))),
                          false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        // Group boxes first: they frame the controls, which are drawn over their lines.
        for (const bool groups : {true, false})
            for (const kvhost::ControlView& v : r.controls)
                if (IsGroupBox(v) == groups) Control(rt, r, v, message);
        ImGui::EndChild();
    }
    ImGui::PopID();
}

void ModifyPanel::Report(kvhost::ControlResult result, const kvhost::RolloutView& r, const kvhost::ControlView& v,
                         std::string& message, const std::string& typed) {
    // Done is silent and Disabled names the control. WrongKind counts as a refused number only for
    // a custedit. Every other result falls to the "did not take the click" message.
    switch (result) {
    case kvhost::ControlResult::Done: return;
    case kvhost::ControlResult::Disabled: message = kvhost::QuoteText(v.caption) + " is disabled"; return;
    case kvhost::ControlResult::WrongKind:
        if (v.kind != "custedit") break;
        [[fallthrough]];  // a spinner's edit refused the text: no number
    case kvhost::ControlResult::NanValue:
    case kvhost::ControlResult::TooSmall:
        // typed is empty except for the text confirmed in an edit.
        message = "rollout " + r.title + ": control " + std::to_string(v.id) + " " + kvhost::RefusedValueText(result, typed);
        return;
    default: break;
    }
    message = "rollout " + r.title + ": control " + std::to_string(v.id) + " did not take the click";
}

void ModifyPanel::Control(kvhost::EditingRuntime& rt, const kvhost::RolloutView& r, const kvhost::ControlView& v,
                          std::string& message) {
    // The index is v's position in r.controls, so v must be an element of that vector and not a
    // copy. The index serves as the ImGui ID and as the label suffix.
    const int index = static_cast<int>(&v - r.controls.data());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float x = static_cast<float>(DialogX(v.x)), y = static_cast<float>(DialogY(v.y));
    const ImVec2 size(static_cast<float>(DialogX(v.cx)), static_cast<float>(DialogY(v.cy)));
    // Each control is placed at its template position, converted from dialog units, relative to
    // the rollout's child window.
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::PushID(index);
    // A disabled control is greyed and takes no input, so none of its actions reach the runtime.
    ImGui::BeginDisabled(!v.enabled);
    // Runs a click on the runtime, then the host's loop; a failure becomes the message instead of
    // leaving the panel's frame half built.
    const auto done = [&](auto&& click, const std::string& typed = std::string()) {
        try {
            Report(click(), r, v, message, typed);
            rt.RunLoop();
        } catch (const std::exception& e) {
            message = kvhost::FailureText(e);
        }
    };

    if (v.kind == "pushbutton" || v.kind == "custbutton") {
        // A checked push button is drawn in the active button colour, so it looks held down.
        const bool pressed = v.checked.value_or(false);
        if (pressed) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        if (ImGui::Button(Label(v.caption, index).c_str(), size))
            done([&] { return rt.ClickButton(r.dialogId, v.id, Keys()); });
        if (pressed) ImGui::PopStyleColor();
    } else if (v.kind == "checkbox") {
        bool checked = v.checked.value_or(false);
        // ImGui flips only this local copy. The state shown comes from v.checked, which the
        // runtime sets after ClickCheck.
        if (ImGui::Checkbox(Label(v.caption, index).c_str(), &checked))
            done([&] { return rt.ClickCheck(r.dialogId, v.id, Keys()); });
    } else if (v.kind == "radio") {
        if (ImGui::RadioButton(Label(v.caption, index).c_str(), v.checked.value_or(false)))
            done([&] { return rt.ClickCheck(r.dialogId, v.id, Keys()); });
    } else if (v.kind == "custedit") {
        // The control shows the runtime's text until the user types; Enter or leaving the field
        // confirms what was typed.
        const ImGuiID key = ImGui::GetID("##edit");
        std::string& text = editing_[key];
        // While the field is not active, its text is reset from the runtime every frame, so a
        // refused value or a change made elsewhere shows again. While it is active, the typing is
        // kept in editing_ from frame to frame.
        if (ImGui::GetActiveID() != key) text = v.text.value_or("");
        // Text longer than 255 bytes is cut to fit the buffer.
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", text.c_str());
        ImGui::SetNextItemWidth(size.x);
        ImGui::InputText("##edit", buf, sizeof buf);
        text = buf;
        // A spinner's edit takes the text as a number, checked by the runtime as a session's `edit`
        // is; a refused one leaves the parameter as it was, and the control shows it again.
        if (ImGui::IsItemDeactivatedAfterEdit()) done([&] { return rt.TypeEdit(r.dialogId, v.id, text, Keys()); }, text);
    } else if (v.kind == "spinner") {
        // Two arrows, each half the control's height: a click steps the value (1 for whole-number
        // values and limits, else 0.1); dragging an arrow up or down changes it a step a pixel,
        // each change sent as it happens.
        const float value = v.value.value_or(0.0f);
        // For example, value 3 with min 0 gives whole and a step of 1, while value 2.5 or min 0.5
        // gives a step of 0.1. When there is no min, only the value decides.
        const bool whole = std::floor(value) == value && (!v.min || std::floor(*v.min) == *v.min);
        const float step = whole ? 1.0f : 0.1f;
        // Each arrow takes half the control's height, but at least 4 pixels.
        const ImVec2 half(size.x, std::max(4.0f, size.y / 2));
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
        for (int dir = 0; dir < 2; ++dir) {
            ImGui::SetCursorPos(ImVec2(x, y + dir * half.y));
            const bool clicked = ImGui::Button(dir == 0 ? "##up" : "##down", half);
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
            const float s = dir == 0 ? 1.0f : -1.0f;  // the arrow points up, or down
            // Screen y grows downward. For the up arrow, s is 1, so the base lies at cy + 2 and
            // the tip at cy - 2; the down arrow is the mirror image.
            list->AddTriangleFilled(ImVec2(cx - 3, cy + 2 * s), ImVec2(cx + 3, cy + 2 * s), ImVec2(cx, cy - 2 * s),
                                    ink);
            // Once the held arrow has moved 2 pixels, each frame reads the drag and then resets
            // it, so dy is only this frame's movement. Moving up makes dy negative and raises the
            // value: dy -3 with step 0.1 adds 0.3 to this frame's value.
            if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
                const float dy = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f).y;
                ImGui::ResetMouseDragDelta(ImGuiMouseButton_Left);
                // Marks the press as a drag, so the release that ends it is not also taken as a
                // click step.
                spinnerDragged_ = true;
                if (dy != 0.0f) done([&] { return rt.SetSpinner(r.dialogId, v.id, value - dy * step, Keys()); });
            } else if (clicked && !spinnerDragged_) {
                done([&] { return rt.SetSpinner(r.dialogId, v.id, value + (dir == 0 ? step : -step), Keys()); });
            }
            // Cleared when the arrow is released, so the next press can step by a click again.
            if (ImGui::IsItemDeactivated()) spinnerDragged_ = false;
            if (ImGui::IsItemHovered() && v.min && v.max)
                ImGui::SetTooltip("%s (%s to %s)", Shown(value).c_str(), Shown(*v.min).c_str(), Shown(*v.max).c_str());
        }
    } else if (v.kind == "toolbar") {
        for (size_t i = 0; i < v.buttons.size(); ++i) {
            const auto& b = v.buttons[i];
            if (i > 0) ImGui::SameLine(0.0f, 0.0f);
            int w = 0, h = 0;
            // The image follows the button's checked state. Textures come from Pictures, which
            // frees any texture not requested again before its EndFrame.
            const GLuint tex = pictures_.ImageTexture(v.images, b.checked ? b.inImage : b.outImage, &w, &h);
            ImGui::PushID(b.id);
            ImGui::BeginDisabled(!b.enabled);
            bool clicked = false;
            if (tex) {
                // The images' masked pixels show a tool bar's grey button face.
                clicked = ImGui::ImageButton(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(tex)),
                                             ImVec2(static_cast<float>(w), static_cast<float>(h)), ImVec2(0, 0),
                                             ImVec2(1, 1), 1, ImVec4(0.753f, 0.753f, 0.753f, 1.0f));
            } else {
                // A button without an image is labelled with its id.
                clicked = ImGui::Button(std::to_string(b.id).c_str());
            }
            ImGui::EndDisabled();
            ImGui::PopID();
            if (clicked) done([&] { return rt.ClickToolButton(r.dialogId, v.id, b.id, Keys()); });
        }
    } else if (IsGroupBox(v)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The frame's top is drawn 6 pixels below the box's top, so its line runs through the
        // caption drawn there.
        const float top = origin.y + y + 6;
        list->AddRect(ImVec2(origin.x + x, top), ImVec2(origin.x + x + size.x, origin.y + y + size.y),
                      ImGui::GetColorU32(ImGuiCol_Border));
        // The caption is indented 6 pixels and written over the frame's top line. Group boxes are
        // drawn before other controls, so those controls cover the box's lines.
        ImGui::SetCursorPos(ImVec2(x + 6, y));
        ImGui::TextUnformatted(v.caption.c_str());
    } else {
        // Static text shows the runtime's text when it has some, and otherwise the template
        // caption.
        const std::string& text = v.text && !v.text->empty() ? *v.text : v.caption;
        ImGui::TextUnformatted(text.c_str());
    }
    ImGui::EndDisabled();
    ImGui::PopID();
}

}  // namespace kvwindow
