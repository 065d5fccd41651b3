#include "host/session/SvgSnapshot.h"

#include "host/session/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kvhost {

namespace {

// Numbers with two decimals are finer than a pixel and keep the file small.
std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Points(const std::vector<ScreenPoint>& pts) {
    std::string s;
    for (const ScreenPoint& p : pts) {
        if (!s.empty()) s += ' ';
        s += N(p.x);
        s += ',';
        s += N(p.y);
    }
    return s;
}

std::string Colour(const Point3& c) {
    char buf[16];
    const auto b = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.x), b(c.y), b(c.z));
    return buf;
}

// The fills of faces without a full set of coordinates on the channel, and of faces whose
// checker cannot be drawn: a check side longer than twice the viewport's larger side (nearly
// degenerate coordinates), a check a thousand times longer than it is wide (renderers invert the
// pattern's transform in fixed point and fail on such slivers), or a number that is not finite.
constexpr const char* kNoCoordinatesFill = "#9a9a9a";
constexpr const char* kUndrawableCheckerFill = "#c8913c";

// The checker's pattern transform for one triangle: the affine map taking texture space (scaled
// so that one check is 1/8 of a repeat) to the triangle's pixels; none when a check cannot be
// drawn (above).
std::optional<std::string> UVToScreen(const Point3 uv[3], const ScreenPoint s[3], double maxCheckSide) {
    const double u1 = uv[1].x - uv[0].x, v1 = uv[1].y - uv[0].y, u2 = uv[2].x - uv[0].x, v2 = uv[2].y - uv[0].y;
    const double det = u1 * v2 - u2 * v1;
    if (!std::isfinite(det) || det == 0) return std::nullopt;
    const double x1 = s[1].x - s[0].x, y1 = s[1].y - s[0].y, x2 = s[2].x - s[0].x, y2 = s[2].y - s[0].y;
    // A = [s1 s2] * inverse([uv1 uv2]).
    const double a = (x1 * v2 - x2 * v1) / det, c = (x2 * u1 - x1 * u2) / det;
    const double b = (y1 * v2 - y2 * v1) / det, d = (y2 * u1 - y1 * u2) / det;
    // The pattern repeats every 2 units (1/4 of a texture unit) along each axis: its origin is
    // moved by whole repeats to within one repeat of the first corner, so that large coordinates
    // give a small translation (renderers fail on one of tens of thousands of pixels).
    const auto inRepeat = [](double p) {
        const double r = std::fmod(8 * p, 2.0);
        return r < 0 ? r + 2 : r;
    };
    const double pu = inRepeat(uv[0].x), pv = inRepeat(uv[0].y);
    const double e = s[0].x - (a * pu + c * pv) / 8, f = s[0].y - (b * pu + d * pv) / 8;
    for (double v : {a, b, c, d, e, f})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
    // A check is one unit of the pattern: its sides are the transform's columns, its width its
    // area over its longest side.
    const double side = std::max(std::hypot(a, b), std::hypot(c, d)) / 8, area = std::fabs(a * d - b * c) / 64;
    if (!(side <= maxCheckSide && area * 1000 >= side * side)) return std::nullopt;
    char buf[256];
    std::snprintf(buf, sizeof buf, "matrix(%.6g %.6g %.6g %.6g %.6g %.6g)", a / 8, b / 8, c / 8, d / 8, e, f);
    return std::string(buf);
}

struct DrawnFace {
    int face;
    double depth;
    std::vector<ScreenPoint> pts;
};

// The texture coordinates of a face on the channel, when it has a full set.
std::optional<std::vector<Point3>> FaceUVs(const MNMesh& mesh, int face, int channel) {
    const MNMap* map = mesh.M(channel);
    if (!map || face >= map->FNum()) return std::nullopt;
    const MNMapFace& mf = map->f[face];
    if (static_cast<int>(mf.tv.size()) != mesh.f[face].deg) return std::nullopt;
    std::vector<Point3> uv;
    for (int t : mf.tv) {
        if (t < 0 || t >= map->VNum()) return std::nullopt;
        uv.push_back(map->v[t]);
    }
    return uv;
}

void Face(std::string& svg, std::string& defs, int& patterns, const SnapshotScene& s, const ViewProjection& view,
          const DrawnFace& d) {
    const MNMesh& mesh = *s.mesh;
    const MNFace& f = mesh.f[d.face];
    const auto uvs = FaceUVs(mesh, d.face, s.channel);
    // Each triangle's pattern transform; the whole face is flat when any of them cannot be drawn.
    const double maxCheckSide = 2.0 * std::max(s.camera.width, s.camera.height);
    std::vector<std::string> transforms;
    for (int i = 1; uvs && i + 1 < f.deg; ++i) {
        const ScreenPoint tri[3] = {d.pts[0], d.pts[i], d.pts[i + 1]};
        const Point3 uv[3] = {(*uvs)[0], (*uvs)[i], (*uvs)[i + 1]};
        const auto m = UVToScreen(uv, tri, maxCheckSide);
        if (!m) {
            transforms.clear();
            break;
        }
        transforms.push_back(*m);
    }
    const std::string flat = !uvs ? kNoCoordinatesFill : kUndrawableCheckerFill;
    for (int i = 1; i + 1 < f.deg; ++i) {
        std::string fill = flat;
        if (!transforms.empty()) {
            std::string id = "t";
            id += std::to_string(patterns++);
            defs += "<pattern id=\"";
            defs += id;
            defs += "\" xlink:href=\"#checker\" patternTransform=\"";
            defs += transforms[static_cast<size_t>(i - 1)];
            defs += "\"/>\n";
            fill = "url(#";
            fill += id;
            fill += ')';
        }
        // The stroke in the fill's own paint closes the hairline seams between triangles.
        svg += "<polygon points=\"" + Points({d.pts[0], d.pts[i], d.pts[i + 1]}) + "\" fill=\"" + fill +
               "\" stroke=\"" + fill + "\" stroke-width=\"0.6\" stroke-linejoin=\"round\"/>\n";
    }
    // Shade faces turned away from the eye, so that the shape reads.
    Point3 normal, centre;
    for (int i = 0; i < f.deg; ++i) {
        const Point3 a = s.nodeTM.PointTransform(mesh.v[f.vtx[i]].p);
        const Point3 b = s.nodeTM.PointTransform(mesh.v[f.vtx[(i + 1) % f.deg]].p);
        normal += a ^ b;
        centre += a / static_cast<float>(f.deg);
    }
    const double facing = view.Facing(centre, Normalize(normal));
    const double shade = std::clamp(0.55 * (1.0 - std::fabs(facing)) + (facing < 0 ? 0.25 : 0.0), 0.0, 0.8);
    const bool selected = mesh.selLevel == MNM_SL_FACE && f.GetFlag(MN_SEL);
    if (shade > 0.01 || selected)
        svg += "<polygon points=\"" + Points(d.pts) + "\" fill=\"" + (selected ? "#ff2020" : "#000000") +
               "\" fill-opacity=\"" + N(selected ? 0.35 : shade) + "\"/>\n";
    for (int i = 0; i < f.deg; ++i) {
        const int e = i < static_cast<int>(f.edg.size()) ? f.edg[i] : -1;
        const bool valid = e >= 0 && e < mesh.ENum();
        if (valid && mesh.e[e].GetFlag(MN_EDGE_INVIS)) continue;
        const bool sel = valid && mesh.selLevel == MNM_SL_EDGE && mesh.e[e].GetFlag(MN_SEL);
        const ScreenPoint& a = d.pts[i];
        const ScreenPoint& b = d.pts[(i + 1) % f.deg];
        svg += "<line x1=\"" + N(a.x) + "\" y1=\"" + N(a.y) + "\" x2=\"" + N(b.x) + "\" y2=\"" + N(b.y) +
               "\" stroke=\"" + (sel ? "#ff2020" : "#1a1a1a") + "\" stroke-width=\"" + (sel ? "2" : "1") + "\"/>\n";
    }
}

void Marker(std::string& svg, const ScreenPoint& p, int type, const std::string& c) {
    const std::string x = N(p.x), y = N(p.y);
    const auto at = [&](double dx, double dy) { return N(p.x + dx) + "," + N(p.y + dy); };
    switch (type) {
    case 2: case 3:  // plus sign, asterisk
        svg += "<path d=\"M" + at(-4, 0) + "H" + N(p.x + 4) + "M" + at(0, -4) + "V" + N(p.y + 4) + "\" stroke=\"" + c +
               "\"/>\n";
        if (type == 2) break;
        [[fallthrough]];
    case 4:  // x
        svg += "<path d=\"M" + at(-3, -3) + "L" + at(3, 3) + "M" + at(-3, 3) + "L" + at(3, -3) + "\" stroke=\"" + c +
               "\"/>\n";
        break;
    case 6: case 10:  // circles
        svg += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + (type == 6 ? "4" : "2.5") +
               "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    case 7: case 11:  // triangles
        svg += "<polygon points=\"" + at(0, -4) + " " + at(4, 3) + " " + at(-4, 3) + "\" fill=\"none\" stroke=\"" + c +
               "\"/>\n";
        break;
    case 8: case 12:  // diamonds
        svg += "<polygon points=\"" + at(0, -4) + " " + at(4, 0) + " " + at(0, 4) + " " + at(-4, 0) +
               "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    case 1: case 5: case 9: {  // boxes
        const double r = type == 5 ? 5 : type == 9 ? 2.5 : 3.5;
        svg += "<rect x=\"" + N(p.x - r) + "\" y=\"" + N(p.y - r) + "\" width=\"" + N(2 * r) + "\" height=\"" +
               N(2 * r) + "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    }
    default:  // points and dots
        svg += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + (type == 14 ? "1.5" : "2") + "\" fill=\"" + c +
               "\"/>\n";
    }
}

void Display(std::string& svg, const SnapshotScene& s, const ViewProjection& view) {
    for (const DisplayItem& item : s.display) {
        const std::string c = Colour(item.color);
        if (item.kind == DisplayItem::Marker) {
            for (const Point3& p : item.points)
                if (const auto sp = view.Project(p)) Marker(svg, *sp, item.markerType, c);
            continue;
        }
        // A polyline breaks where a point lies behind the eye.
        std::vector<Point3> pts = item.points;
        if (item.closed && pts.size() > 2) pts.push_back(pts.front());
        std::vector<ScreenPoint> run;
        const auto flush = [&] {
            if (run.size() > 1)
                svg += "<polyline points=\"" + Points(run) + "\" fill=\"none\" stroke=\"" + c +
                       "\" stroke-width=\"1.5\"/>\n";
            run.clear();
        };
        for (const Point3& p : pts) {
            if (const auto sp = view.Project(p)) run.push_back(*sp);
            else flush();
        }
        flush();
    }
}

}  // namespace

std::string BuildSnapshotSvg(const SnapshotScene& s) {
    const int w = s.camera.width, h = s.camera.height;
    const ViewProjection view(s.camera);
    std::vector<DrawnFace> faces;
    if (s.mesh) {
        const MNMesh& mesh = *s.mesh;
        for (int fi = 0; fi < mesh.FNum(); ++fi) {
            const MNFace& f = mesh.f[fi];
            if (f.GetFlag(MN_DEAD) || f.GetFlag(MN_HIDDEN) || f.deg < 3 || static_cast<int>(f.vtx.size()) != f.deg)
                continue;
            DrawnFace d{fi, 0.0, {}};
            for (int v : f.vtx) {
                const auto sp = v >= 0 && v < mesh.VNum() ? view.Project(s.nodeTM.PointTransform(mesh.v[v].p))
                                                          : std::nullopt;
                if (!sp) break;
                d.pts.push_back(*sp);
                d.depth += sp->depth / f.deg;
            }
            if (static_cast<int>(d.pts.size()) == f.deg) faces.push_back(std::move(d));
        }
    }
    // Painter's order: the farthest face first; ties by face index.
    std::stable_sort(faces.begin(), faces.end(), [](const DrawnFace& a, const DrawnFace& b) { return a.depth > b.depth; });

    std::string defs, body;
    int patterns = 0;
    for (const DrawnFace& d : faces) Face(body, defs, patterns, s, view, d);
    Display(body, s, view);
    for (const XorSegment& x : s.overlay)
        body += "<line x1=\"" + std::to_string(x.x0) + "\" y1=\"" + std::to_string(x.y0) + "\" x2=\"" +
                std::to_string(x.x1) + "\" y2=\"" + std::to_string(x.y1) +
                "\" stroke=\"#ffffff\" stroke-dasharray=\"2 2\" style=\"mix-blend-mode:difference\"/>\n";

    const std::string W = std::to_string(w), H = std::to_string(h);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           W + "\" height=\"" + H + "\" viewBox=\"0 0 " + W + " " + H + "\">\n<defs>\n" +
           "<pattern id=\"checker\" patternUnits=\"userSpaceOnUse\" width=\"2\" height=\"2\">"
           "<rect width=\"2\" height=\"2\" fill=\"#e6e6e6\"/><rect width=\"1\" height=\"1\" fill=\"#3d5a80\"/>"
           "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#3d5a80\"/></pattern>\n" +
           defs + "</defs>\n<rect width=\"" + W + "\" height=\"" + H + "\" fill=\"#707070\"/>\n" + body + "</svg>\n";
}

}  // namespace kvhost
