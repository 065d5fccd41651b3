/*
 * Projects the items the runtime recorded through a ViewProjection of the camera onto an ImGui
 * draw list, clipped to the viewport rectangle. Marker items put one small shape, chosen by marker
 * type, at each point that projects. Every other item is a 2-pixel polyline that is split into
 * runs wherever a point fails to project.
 */
#include "window/DisplayDrawing.h"

#include "host/session/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace kvwindow {

namespace {

ImU32 Colour(const Point3& c) {
    // Each channel is clamped to 0..1, scaled and rounded: 0.5 gives lround(127.5) = 128 and 1.2
    // gives 255. Alpha is always opaque.
    const auto b = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(b(c.x), b(c.y), b(c.z), 255);
}

// The marker shapes by MarkerType, a few pixels across.
void Marker(ImDrawList& list, ImVec2 p, int type, ImU32 c) {
    const auto at = [&](float dx, float dy) { return ImVec2(p.x + dx, p.y + dy); };
    switch (type) {
    case 2: case 3:  // plus sign, asterisk
        list.AddLine(at(-4, 0), at(5, 0), c);
        list.AddLine(at(0, -4), at(0, 5), c);
        // Type 2 stops at the plus; type 3 falls through to add the x, which makes an asterisk.
        if (type == 2) break;
        [[fallthrough]];
    case 4:  // x
        list.AddLine(at(-3, -3), at(4, 4), c);
        list.AddLine(at(-3, 3), at(4, -4), c);
        break;
    case 6: case 10:  // circles
        list.AddCircle(p, type == 6 ? 4.0f : 2.5f, c, 12);
        break;
    case 7: case 11:  // triangles
        list.AddTriangle(at(0, -4), at(4, 3), at(-4, 3), c);
        break;
    case 8: case 12:  // diamonds
        list.AddQuad(at(0, -4), at(4, 0), at(0, 4), at(-4, 0), c);
        break;
    case 1: case 5: case 9: {  // boxes
        const float r = type == 5 ? 5.0f : type == 9 ? 2.5f : 3.5f;
        list.AddRect(at(-r, -r), at(r, r), c);
        break;
    }
    default:  // points and dots
        // Every other type, 0 and 13 included, is a filled dot of radius 2, or 1.5 for type 14.
        list.AddCircleFilled(p, type == 14 ? 1.5f : 2.0f, c, 8);
    }
}

}  // namespace

void DrawDisplayItems(ImDrawList& list, const std::vector<kvhost::DisplayItem>& items,
                      const kvhost::ViewportCamera& cam, PixelRect rect) {
    const kvhost::ViewProjection view(cam);
    const auto screen = [&](const kvhost::ScreenPoint& s) {
        // Projected points are relative to the viewport rectangle, so its corner is added to reach
        // draw-list coordinates.
        return ImVec2(static_cast<float>(rect.x + s.x), static_cast<float>(rect.y + s.y));
    };
    list.PushClipRect(ImVec2(static_cast<float>(rect.x), static_cast<float>(rect.y)),
                      ImVec2(static_cast<float>(rect.x + rect.w), static_cast<float>(rect.y + rect.h)), true);
    for (const kvhost::DisplayItem& item : items) {
        const ImU32 c = Colour(item.color);
        if (item.kind == kvhost::DisplayItem::Marker) {
            for (const Point3& p : item.points)
                if (const auto s = view.Project(p)) Marker(list, screen(*s), item.markerType, c);
            continue;
        }
        // A polyline breaks where a point lies behind the eye.
        std::vector<Point3> pts = item.points;
        // Closing repeats the first point; an item of two points or fewer stays open.
        if (item.closed && pts.size() > 2) pts.push_back(pts.front());
        std::vector<ImVec2> run;
        const auto flush = [&] {
            if (run.size() > 1) list.AddPolyline(run.data(), static_cast<int>(run.size()), c, 0, 2.0f);
            run.clear();
        };
        for (const Point3& p : pts) {
            // A point that does not project ends the current run. With A, then B behind the eye,
            // then C and D, the lone A is dropped and only C-D is drawn. Runs are drawn open and 2
            // pixels thick.
            if (const auto s = view.Project(p)) run.push_back(screen(*s));
            else flush();
        }
        flush();
    }
    list.PopClipRect();
}

}  // namespace kvwindow
