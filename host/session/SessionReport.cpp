/*
 * Turns the runtime's editing state into JSON. Rollouts are keyed by dialog id and hold their
 * controls keyed by id. Viewports carry their camera, display items and XOR overlay segments.
 * Every text goes through ValidUtf8. SessionReport adds the parameter block, time, modifier
 * interface and evaluated mesh that the report also needs.
 */
#include "host/session/SessionReport.h"

#include <string>

namespace kvhost {

namespace {

nlohmann::json Control(const ControlView& c) {
    // Captions and texts may hold any bytes (a typed text, a parameter's value): the report shows
    // them as valid UTF-8.
    nlohmann::json j = {{"kind", ValidUtf8(c.kind)}, {"caption", ValidUtf8(c.caption)}, {"enabled", c.enabled}};
    // Checked state, value and text appear only when the control has them.
    if (c.checked) j["checked"] = *c.checked;
    if (c.value) j["value"] = ReportNumber(*c.value);
    if (c.text) j["text"] = ValidUtf8(*c.text);
    // Only a tool bar lists buttons, keyed by button id as text, each with its checked and enabled
    // state.
    if (c.kind == "toolbar") {
        nlohmann::json buttons = nlohmann::json::object();
        for (const ControlView::Button& b : c.buttons)
            buttons[std::to_string(b.id)] = {{"checked", b.checked}, {"enabled", b.enabled}};
        j["buttons"] = buttons;
    }
    return j;
}

nlohmann::json Viewport(const EditingRuntime& rt, int n) {
    const ViewportCamera& cam = rt.Camera(n);
    nlohmann::json display = nlohmann::json::array();
    for (const DisplayItem& item : rt.Display(n)) {
        nlohmann::json points = nlohmann::json::array();
        for (const Point3& p : item.points) points.push_back(ReportVector(p));
        nlohmann::json j = {{"kind", item.kind == DisplayItem::Marker ? "marker" : "polyline"},
                            {"points", points},
                            {"color", ReportVector(item.color)}};
        if (item.kind == DisplayItem::Marker) j["type"] = item.markerType;
        display.push_back(j);
    }
    nlohmann::json overlay = nlohmann::json::array();
    // Each overlay segment becomes a four-number array [x0, y0, x1, y1] in pixels.
    for (const XorSegment& s : rt.Overlay(n)) overlay.push_back({s.x0, s.y0, s.x1, s.y1});
    return {{"eye", ReportVector(cam.eye)},       {"target", ReportVector(cam.target)},
            {"up", ReportVector(cam.up)},         {"fov", ReportNumber(cam.fovDegrees)},
            {"width", cam.width},        {"height", cam.height},
            {"active", rt.ActiveViewport() == n},
            {"display", display},        {"overlay", overlay}};
}

}  // namespace

nlohmann::json EditingReport(const EditingRuntime& rt) {
    nlohmann::json rollouts = nlohmann::json::object();
    for (const RolloutView& r : rt.Rollouts()) {
        nlohmann::json controls = nlohmann::json::object();
        for (const ControlView& c : r.controls)
            if (c.id != -1) controls[std::to_string(c.id)] = Control(c);
        rollouts[std::to_string(r.dialogId)] = {{"title", ValidUtf8(r.title)}, {"collapsed", r.collapsed}, {"controls", controls}};
    }
    nlohmann::json viewports = nlohmann::json::array();
    for (int n = 0; n < rt.ViewportCount(); ++n) viewports.push_back(Viewport(rt, n));
    const int cursor = rt.CursorId();
    std::vector<std::string> modes = rt.ModeStack();
    for (std::string& m : modes) m = ValidUtf8(m);
    return {{"open", rt.IsOpen()},
            {"tool", rt.CurrentTool()},
            {"cursor", cursor < 0 ? nlohmann::json("arrow") : nlohmann::json(cursor)},
            {"action_table_active", rt.ActionTableActive()},
            {"mode_stack", modes},
            {"rollouts", rollouts},
            {"viewports", viewports}};
}

ReportSource SessionReport(EditingRuntime& rt) {
    Scene& scene = rt.GetScene();
    PolyObject* out = scene.Evaluate();
    // A collapsed runtime reports no parameter block. Block, time and modifier are filled only
    // when both a block and an evaluated object exist, while the mesh is filled whenever
    // evaluation produced an object.
    IParamBlock2* block = rt.Collapsed() ? nullptr : scene.Block();
    ReportSource report;
    if (block && out) {
        report.block = block;
        report.t = scene.Core().GetTime();
        report.modifier = GetKelvaneInterface(scene.Mod());
    }
    if (out) report.mesh = &out->GetMesh();
    report.editing = EditingReport(rt);
    return report;
}

}  // namespace kvhost
