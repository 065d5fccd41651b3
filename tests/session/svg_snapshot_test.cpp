// The snapshot picture: faces drawn far to near, a checker fill per triangle through the map
// channel (grey without coordinates, flat in a colour of their own where the checks cannot be
// drawn, in the checks' average where they are finer than a pixel), hidden faces and invisible
// edges left out, the display and the XOR overlay on top.
#include "host/session/SvgSnapshot.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

namespace {

using kvhost::SnapshotScene;

int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// A camera above the z = 0 plane looking down at (1, 0.5, 0), x to the right, y up on screen.
SnapshotScene TopView(const MNMesh& mesh) {
    SnapshotScene s;
    s.camera.eye = Point3(1, 0.5, 10);
    s.camera.target = Point3(1, 0.5, 0);
    s.camera.up = Point3(0, 1, 0);
    s.camera.width = 200, s.camera.height = 100;
    s.camera.fovDegrees = 30;
    s.mesh = &mesh;
    return s;
}

// Gives channel 1 a map face per face, each corner at its vertex's x and y.
void PlanarUVs(MNMesh& mesh) {
    mesh.m.resize(2);
    MNMap& map = mesh.m[1];
    for (const MNFace& f : mesh.f) {
        MNMapFace mf;
        mf.deg = f.deg;
        for (int v : f.vtx) mf.tv.push_back(map.NewVert(Point3(mesh.v[v].p.x, mesh.v[v].p.y, 0)));
        map.f.push_back(mf);
    }
}

TEST(SvgSnapshot, FillsTrianglesThroughTheChannelAndGreyWithout) {
    MNMesh mesh = testmesh::QuadStrip(2);  // two unit quads along x
    SnapshotScene s = TopView(mesh);
    const std::string grey = kvhost::BuildSnapshotSvg(s);
    EXPECT_EQ(grey.rfind("<?xml", 0), 0u);
    EXPECT_EQ(Count(grey, "fill=\"#9a9a9a\""), 4);  // two triangles a quad, no coordinates
    EXPECT_EQ(Count(grey, "<line "), 8);

    PlanarUVs(mesh);
    const std::string svg = kvhost::BuildSnapshotSvg(s);
    EXPECT_EQ(Count(svg, "xlink:href=\"#checker\""), 4);
    EXPECT_EQ(Count(svg, "fill=\"#9a9a9a\""), 0);
    // UV (0, 0) is vertex 0 at world (0, 0, 0): the pattern's origin lands on its pixel, and u
    // runs right, v up (screen y down), one check an eighth of a unit.
    const double k = 100 / std::tan(15 * 3.14159265358979 / 180) / 10;  // pixels per unit at the plane
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("matrix\\(([^ ]+) ([^ ]+) ([^ ]+) ([^ ]+) ([^ ]+) ([^ )]+)\\)")));
    EXPECT_NEAR(std::stod(m[1]), k / 8, 1e-3);
    EXPECT_NEAR(std::stod(m[2]), 0, 1e-3);
    EXPECT_NEAR(std::stod(m[3]), 0, 1e-3);
    EXPECT_NEAR(std::stod(m[4]), -k / 8, 1e-3);
    EXPECT_NEAR(std::stod(m[5]), 100 - k, 1e-2);
    EXPECT_NEAR(std::stod(m[6]), 50 + 0.5 * k, 1e-2);
}

// A face whose check side would pass twice the viewport's larger side (400 px here), whose checks
// are slivers over a thousand times longer than wide, or whose coordinates give no finite
// transform, is drawn flat in its own colour, never through a pattern, and every number written
// stays finite. A triangle whose checks would be drawn but are narrower than a pixel is drawn flat
// in the checks' average instead.
TEST(SvgSnapshot, DrawsFacesWithUndrawableOrFineChecksFlat) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<Point3> uvs;  // corners 0 to 3 of the unit quad
        int patterns;             // triangles through the checker
        int fine;                 // triangles flat in the checks' average; the rest undrawable
    };
    // At the plane a scene unit is about 37.3 px: planar coordinates give 4.67 px checks.
    const Case cases[] = {
        {"planar", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 0},
        {"checks of 233 px", {{0, 0, 0}, {0.02f, 0, 0}, {0.02f, 0.02f, 0}, {0, 0.02f, 0}}, 2, 0},
        {"checks of 933 px", {{0, 0, 0}, {0.005f, 0, 0}, {0.005f, 0.005f, 0}, {0, 0.005f, 0}}, 0, 0},
        {"checks of 1.17 px", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 2, 0},
        {"checks of 0.78 px", {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}, 0, 2},
        {"checks of 0.005 px", {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, 0, 2},
        {"checks of 5e-18 px", {{0, 0, 0}, {1e18f, 0, 0}, {1e18f, 1e18f, 0}, {0, 1e18f, 0}}, 0, 2},
        {"sheared checks 3.1 px wide", {{0, 0, 0}, {1.1f, -1, 0}, {0.1f, 0, 0}, {-1, 1, 0}}, 2, 0},
        {"sheared checks 0.31 px wide", {{0, 0, 0}, {11, -10, 0}, {1, 0, 0}, {-10, 10, 0}}, 0, 2},
        {"one triangle's checks 0.17 px wide", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 20, 0}}, 1, 1},
        {"checks 20000 times longer than wide", {{0, 0, 0}, {10001, -10000, 0}, {1, 0, 0}, {-10000, 10000, 0}}, 0, 0},
        {"nearly collinear", {{0, 0, 0}, {1, 0, 0}, {2, 1e-4f, 0}, {1, 1e-4f, 0}}, 0, 0},
        {"one triangle collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0, 0},
        {"one triangle collinear, the other fine", {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {0, 1000, 0}}, 0, 0},
        {"all corners equal", {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}, {3, 3, 0}}, 0, 0},
        {"not a number", {{0, 0, 0}, {1, 0, 0}, {1, nan, 0}, {0, 1, 0}}, 0, 0},
        {"infinite", {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MNMesh mesh = testmesh::QuadStrip(1);
        mesh.m.resize(2);
        MNMapFace mf;
        mf.deg = 4;
        for (const Point3& uv : c.uvs) mf.tv.push_back(mesh.m[1].NewVert(uv));
        mesh.m[1].f.push_back(mf);
        const std::string svg = kvhost::BuildSnapshotSvg(TopView(mesh));
        EXPECT_EQ(Count(svg, "xlink:href=\"#checker\""), c.patterns);
        EXPECT_EQ(Count(svg, "fill=\"url(#t"), c.patterns);
        EXPECT_EQ(Count(svg, "fill=\"#92a0b3\""), c.fine);
        EXPECT_EQ(Count(svg, "fill=\"#c8913c\""), c.patterns + c.fine > 0 ? 0 : 2);
        EXPECT_EQ(Count(svg, "#9a9a9a"), 0);
        EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf", std::regex::icase)));
    }
}

TEST(SvgSnapshot, DrawsFarFacesFirstAndLeavesOutHiddenOnes) {
    // Two separate quads, face 0 nearer the eye than face 1; then face 1 hidden.
    MNMesh mesh = testmesh::FromFaces({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                      {{0, 1, 2, 3}, {4, 5, 6, 7}});
    mesh.m.resize(2);
    SnapshotScene s = TopView(mesh);
    s.camera.eye = Point3(0.5, 0.5, 5);
    s.camera.target = Point3(0.5, 0.5, 0);
    std::string svg = kvhost::BuildSnapshotSvg(s);
    // Face 1 at z = 0 covers a smaller square on screen than face 0 at z = 1: its lines come first.
    const auto firstLine = [](const std::string& text) {
        std::smatch m;
        std::regex_search(text, m, std::regex("<line x1=\"([^\"]+)\""));
        return std::stod(m[1]);
    };
    const double farX = firstLine(svg);
    mesh.f[1].SetFlag(MN_HIDDEN);
    svg = kvhost::BuildSnapshotSvg(s);
    EXPECT_LT(firstLine(svg), farX);  // now face 0's larger square comes first
    EXPECT_EQ(Count(svg, "<line "), 4);

    mesh.e[mesh.f[0].edg[2]].SetFlag(MN_EDGE_INVIS);
    EXPECT_EQ(Count(kvhost::BuildSnapshotSvg(s), "<line "), 3);
}

TEST(SvgSnapshot, LeavesOutFacesBehindTheEye) {
    MNMesh mesh = testmesh::QuadStrip(1);
    SnapshotScene s = TopView(mesh);
    s.camera.eye = Point3(0.5, 0.5, -1);  // below the plane, looking further down
    s.camera.target = Point3(0.5, 0.5, -2);
    EXPECT_EQ(Count(kvhost::BuildSnapshotSvg(s), "<polygon"), 0);
}

TEST(SvgSnapshot, DrawsDisplayItemsAndTheOverlayOnTop) {
    MNMesh mesh = testmesh::QuadStrip(1);
    SnapshotScene s = TopView(mesh);
    kvhost::DisplayItem line;
    line.points = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0)};
    line.color = Point3(1, 0.5f, 0);
    kvhost::DisplayItem marker;
    marker.kind = kvhost::DisplayItem::Marker;
    marker.points = {Point3(1, 0.5, 0)};
    marker.markerType = X_MRKR;
    marker.color = Point3(0, 1, 0);
    s.display = {line, marker};
    s.overlay = {{3, 4, 50, 60, 0, PS_DOT}};
    const std::string svg = kvhost::BuildSnapshotSvg(s);
    const size_t poly = svg.find("<polyline");
    const size_t mark = svg.find("stroke=\"#00ff00\"");
    const size_t xor_ = svg.find("<line x1=\"3\" y1=\"4\" x2=\"50\" y2=\"60\"");
    ASSERT_NE(poly, std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#ff8000\"", poly), std::string::npos);
    ASSERT_NE(mark, std::string::npos);
    ASSERT_NE(xor_, std::string::npos);
    EXPECT_LT(svg.rfind("<polygon"), poly);
    EXPECT_LT(poly, mark);
    EXPECT_LT(mark, xor_);
    EXPECT_NE(svg.find("stroke-dasharray", xor_), std::string::npos);
}

}  // namespace
