#include "host/session/SvgSnapshot.h"

#include "host/session/ViewProjection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kvhost {

namespace {

// The text on its way to the sink, handed on in pieces of about 64 KiB so that writes are few.
class SvgOut {
public:
    explicit SvgOut(const SnapshotSink& sink) : sink_(sink) { buf_.reserve(kPiece + 4096); }
    SvgOut& operator<<(std::string_view text) {
        buf_.append(text);
        if (buf_.size() >= kPiece) Flush();
        return *this;
    }
    void Flush() {
        if (buf_.empty()) return;
        sink_(buf_);
        buf_.clear();
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    const SnapshotSink& sink_;
    std::string buf_;
};

// Numbers with two decimals are finer than a pixel and keep the file small.
struct Num {
    char text[32];
    std::size_t size;
    operator std::string_view() const { return {text, size}; }
};

Num N(double v) {
    Num n;
    // The text of "%.2f" (to_chars gives the same, faster); printf's cut when it is longer.
    const auto done = std::to_chars(n.text, n.text + sizeof n.text - 1, v, std::chars_format::fixed, 2);
    if (done.ec == std::errc()) {
        n.size = static_cast<std::size_t>(done.ptr - n.text);
    } else {
        std::snprintf(n.text, sizeof n.text, "%.2f", v);
        n.size = std::char_traits<char>::length(n.text);
    }
    while (n.text[n.size - 1] == '0') --n.size;
    if (n.text[n.size - 1] == '.') --n.size;
    if (std::string_view(n) == "-0") n.text[0] = '0', n.size = 1;
    return n;
}

std::string NS(double v) { return std::string(std::string_view(N(v))); }

void PointsTo(SvgOut& out, const ScreenPoint* pts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out << " ";
        out << N(pts[i].x) << "," << N(pts[i].y);
    }
}

std::string Points(const std::vector<ScreenPoint>& pts) {
    std::string s;
    for (const ScreenPoint& p : pts) {
        if (!s.empty()) s += ' ';
        s += NS(p.x);
        s += ',';
        s += NS(p.y);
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
constexpr std::string_view kNoCoordinatesFill = "#9a9a9a";
constexpr std::string_view kUndrawableCheckerFill = "#c8913c";
// The fill of a triangle whose checks are narrower than a pixel, which renderers leave unpainted:
// the average of the two check colours, as a viewer sees such fine checks.
constexpr std::string_view kFineChecksFill = "#92a0b3";

// The checker's pattern transform for one triangle: the affine map (a b c d e f) taking texture
// space, scaled so that one check is 1/8 of a repeat, to the triangle's pixels.
struct CheckTransform {
    double a, b, c, d, e, f;
    bool fine;  // a check is narrower than a pixel: the triangle is drawn flat in the checks' average
};

// The transform of one triangle, or none when a check cannot be drawn (above).
std::optional<CheckTransform> UVToScreen(const Point3 uv[3], const ScreenPoint s[3], double maxCheckSide) {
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
    // area over its longest side; one under a pixel wide (or of no size) is too fine to draw.
    const double side = std::max(std::hypot(a, b), std::hypot(c, d)) / 8, area = std::fabs(a * d - b * c) / 64;
    if (!(side <= maxCheckSide && area * 1000 >= side * side)) return std::nullopt;
    return CheckTransform{a, b, c, d, e, f, !(area >= side && side > 0)};
}

// One face as it is drawn, worked out afresh on each pass over the faces (its buffers reused).
struct FaceView {
    std::vector<ScreenPoint> pts;        // the corners on screen
    std::vector<Point3> uvs;             // their texture coordinates on the channel
    bool hasCoordinates = false;         // whether uvs is a full set
    std::vector<CheckTransform> checks;  // one per triangle of the fan; empty: the face is flat
};

// The corners of a face on screen; false when the face is not drawn (dead, hidden, fewer than
// three corners, a bad vertex, a corner behind the eye).
bool ProjectFace(const SnapshotScene& s, const ViewProjection& view, int face, std::vector<ScreenPoint>& pts) {
    const MNMesh& mesh = *s.mesh;
    const MNFace& f = mesh.f[face];
    pts.clear();
    if (f.GetFlag(MN_DEAD) || f.GetFlag(MN_HIDDEN) || f.deg < 3 || static_cast<int>(f.vtx.size()) != f.deg)
        return false;
    for (int v : f.vtx) {
        const auto sp =
            v >= 0 && v < mesh.VNum() ? view.Project(s.nodeTM.PointTransform(mesh.v[v].p)) : std::nullopt;
        if (!sp) return false;
        pts.push_back(*sp);
    }
    return true;
}

// The texture coordinates of a face on the channel; false without a full set.
bool FaceUVs(const MNMesh& mesh, int face, int channel, std::vector<Point3>& uv) {
    uv.clear();
    const MNMap* map = mesh.M(channel);
    if (!map || face >= map->FNum()) return false;
    const MNMapFace& mf = map->f[face];
    if (static_cast<int>(mf.tv.size()) != mesh.f[face].deg) return false;
    for (int t : mf.tv) {
        if (t < 0 || t >= map->VNum()) return false;
        uv.push_back(map->v[t]);
    }
    return true;
}

// Works out how a face that is drawn looks: its corners, coordinates and checks.
void ViewFace(const SnapshotScene& s, const ViewProjection& view, int face, FaceView& v) {
    ProjectFace(s, view, face, v.pts);
    v.hasCoordinates = FaceUVs(*s.mesh, face, s.channel, v.uvs);
    v.checks.clear();
    // Each triangle's pattern transform; the whole face is flat when any of them cannot be drawn.
    const double maxCheckSide = 2.0 * std::max(s.camera.width, s.camera.height);
    for (std::size_t i = 1; v.hasCoordinates && i + 1 < v.pts.size(); ++i) {
        const ScreenPoint tri[3] = {v.pts[0], v.pts[i], v.pts[i + 1]};
        const Point3 uv[3] = {v.uvs[0], v.uvs[i], v.uvs[i + 1]};
        const auto m = UVToScreen(uv, tri, maxCheckSide);
        if (!m) {
            v.checks.clear();
            break;
        }
        v.checks.push_back(*m);
    }
}

// The name of pattern k.
Num PatternId(int k) {
    Num n;
    n.size = static_cast<std::size_t>(std::snprintf(n.text, sizeof n.text, "t%d", k));
    return n;
}

// The patterns of a face's checks, numbered on from patterns.
void FacePatterns(SvgOut& out, int& patterns, const FaceView& v) {
    for (const CheckTransform& m : v.checks) {
        if (m.fine) continue;
        char buf[256];
        std::snprintf(buf, sizeof buf, "matrix(%.6g %.6g %.6g %.6g %.6g %.6g)", m.a / 8, m.b / 8, m.c / 8, m.d / 8,
                      m.e, m.f);
        out << "<pattern id=\"" << PatternId(patterns++) << "\" xlink:href=\"#checker\" patternTransform=\"" << buf
            << "\"/>\n";
    }
}

// A face's triangles, its shade and its edges; patterns numbers them as FacePatterns did.
void Face(SvgOut& out, int& patterns, const SnapshotScene& s, const ViewProjection& view, int face,
          const FaceView& v) {
    const MNMesh& mesh = *s.mesh;
    const MNFace& f = mesh.f[face];
    const std::string_view flat = v.hasCoordinates ? kUndrawableCheckerFill : kNoCoordinatesFill;
    for (std::size_t i = 1; i + 1 < v.pts.size(); ++i) {
        char url[48];
        std::string_view fill = flat;
        if (!v.checks.empty() && v.checks[i - 1].fine) {
            fill = kFineChecksFill;
        } else if (!v.checks.empty()) {
            const int n = std::snprintf(url, sizeof url, "url(#t%d)", patterns++);
            fill = std::string_view(url, static_cast<std::size_t>(n));
        }
        // The stroke in the fill's own paint closes the hairline seams between triangles.
        const ScreenPoint tri[3] = {v.pts[0], v.pts[i], v.pts[i + 1]};
        out << "<polygon points=\"";
        PointsTo(out, tri, 3);
        out << "\" fill=\"" << fill << "\" stroke=\"" << fill
            << "\" stroke-width=\"0.6\" stroke-linejoin=\"round\"/>\n";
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
    if (shade > 0.01 || selected) {
        out << "<polygon points=\"";
        PointsTo(out, v.pts.data(), v.pts.size());
        out << "\" fill=\"" << (selected ? "#ff2020" : "#000000") << "\" fill-opacity=\"" << N(selected ? 0.35 : shade)
            << "\"/>\n";
    }
    for (int i = 0; i < f.deg; ++i) {
        const int e = i < static_cast<int>(f.edg.size()) ? f.edg[i] : -1;
        const bool valid = e >= 0 && e < mesh.ENum();
        if (valid && mesh.e[e].GetFlag(MN_EDGE_INVIS)) continue;
        const bool sel = valid && mesh.selLevel == MNM_SL_EDGE && mesh.e[e].GetFlag(MN_SEL);
        const ScreenPoint& a = v.pts[static_cast<std::size_t>(i)];
        const ScreenPoint& b = v.pts[static_cast<std::size_t>((i + 1) % f.deg)];
        out << "<line x1=\"" << N(a.x) << "\" y1=\"" << N(a.y) << "\" x2=\"" << N(b.x) << "\" y2=\"" << N(b.y)
            << "\" stroke=\"" << (sel ? "#ff2020" : "#1a1a1a") << "\" stroke-width=\"" << (sel ? "2" : "1")
            << "\"/>\n";
    }
}

void Marker(SvgOut& svg, const ScreenPoint& p, int type, const std::string& c) {
    const std::string x = NS(p.x), y = NS(p.y);
    const auto at = [&](double dx, double dy) { return NS(p.x + dx) + "," + NS(p.y + dy); };
    switch (type) {
    case 2: case 3:  // plus sign, asterisk
        svg << "<path d=\"M" + at(-4, 0) + "H" + NS(p.x + 4) + "M" + at(0, -4) + "V" + NS(p.y + 4) + "\" stroke=\"" +
                   c + "\"/>\n";
        if (type == 2) break;
        [[fallthrough]];
    case 4:  // x
        svg << "<path d=\"M" + at(-3, -3) + "L" + at(3, 3) + "M" + at(-3, 3) + "L" + at(3, -3) + "\" stroke=\"" + c +
                   "\"/>\n";
        break;
    case 6: case 10:  // circles
        svg << "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + (type == 6 ? "4" : "2.5") +
                   "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    case 7: case 11:  // triangles
        svg << "<polygon points=\"" + at(0, -4) + " " + at(4, 3) + " " + at(-4, 3) + "\" fill=\"none\" stroke=\"" +
                   c + "\"/>\n";
        break;
    case 8: case 12:  // diamonds
        svg << "<polygon points=\"" + at(0, -4) + " " + at(4, 0) + " " + at(0, 4) + " " + at(-4, 0) +
                   "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    case 1: case 5: case 9: {  // boxes
        const double r = type == 5 ? 5 : type == 9 ? 2.5 : 3.5;
        svg << "<rect x=\"" + NS(p.x - r) + "\" y=\"" + NS(p.y - r) + "\" width=\"" + NS(2 * r) + "\" height=\"" +
                   NS(2 * r) + "\" fill=\"none\" stroke=\"" + c + "\"/>\n";
        break;
    }
    default:  // points and dots
        svg << "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + (type == 14 ? "1.5" : "2") + "\" fill=\"" + c +
                   "\"/>\n";
    }
}

void Display(SvgOut& svg, const SnapshotScene& s, const ViewProjection& view) {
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
                svg << "<polyline points=\"" + Points(run) + "\" fill=\"none\" stroke=\"" + c +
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

void WriteSnapshotSvg(const SnapshotScene& s, const SnapshotSink& sink) {
    const ViewProjection view(s.camera);
    // The faces drawn, far to near: a face and its mean depth each.
    struct Drawn {
        int face;
        double depth;
    };
    std::vector<Drawn> order;
    if (s.mesh) {
        std::vector<ScreenPoint> pts;
        for (int fi = 0; fi < s.mesh->FNum(); ++fi) {
            if (!ProjectFace(s, view, fi, pts)) continue;
            double depth = 0.0;
            for (const ScreenPoint& p : pts) depth += p.depth / s.mesh->f[fi].deg;
            order.push_back({fi, depth});
        }
    }
    // Painter's order: the farthest face first; ties by face index.
    std::sort(order.begin(), order.end(), [](const Drawn& a, const Drawn& b) {
        return a.depth > b.depth || (a.depth == b.depth && a.face < b.face);
    });

    SvgOut out(sink);
    const std::string W = std::to_string(s.camera.width), H = std::to_string(s.camera.height);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W << " " << H << "\">\n<defs>\n"
        << "<pattern id=\"checker\" patternUnits=\"userSpaceOnUse\" width=\"2\" height=\"2\">"
           "<rect width=\"2\" height=\"2\" fill=\"#e6e6e6\"/><rect width=\"1\" height=\"1\" fill=\"#3d5a80\"/>"
           "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#3d5a80\"/></pattern>\n";
    // First pass: the checker's patterns, which the drawing refers to.
    FaceView v;
    int patterns = 0;
    for (const Drawn& d : order) {
        ViewFace(s, view, d.face, v);
        FacePatterns(out, patterns, v);
    }
    out << "</defs>\n<rect width=\"" << W << "\" height=\"" << H << "\" fill=\"#707070\"/>\n";
    // Second pass: the faces, numbering their patterns again in the same order.
    patterns = 0;
    for (const Drawn& d : order) {
        ViewFace(s, view, d.face, v);
        Face(out, patterns, s, view, d.face, v);
    }
    Display(out, s, view);
    for (const XorSegment& x : s.overlay)
        out << "<line x1=\"" + std::to_string(x.x0) + "\" y1=\"" + std::to_string(x.y0) + "\" x2=\"" +
                   std::to_string(x.x1) + "\" y2=\"" + std::to_string(x.y1) +
                   "\" stroke=\"#ffffff\" stroke-dasharray=\"2 2\" style=\"mix-blend-mode:difference\"/>\n";
    out << "</svg>\n";
    out.Flush();
}

std::string BuildSnapshotSvg(const SnapshotScene& s) {
    std::string svg;
    WriteSnapshotSvg(s, [&svg](std::string_view piece) { svg.append(piece); });
    return svg;
}

}  // namespace kvhost
