// Snapshots of faces whose checks cannot be drawn go through an SVG renderer: the box tower with
// one top corner lifted by 1e-4 under "Group all", whose walls project to slivers with checks far
// larger than the picture, and a quad whose checks are 200,000 times longer than wide.
#include "host/session/SvgSnapshot.h"
#include "support/CommandTest.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

class SnapshotRender : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "rsvg-convert is not installed";
    }
    // Checks that NAME holds finite numbers only, some faces flat in the colour of undrawable
    // checks, and converts to a PNG.
    void ExpectRenders(const std::string& name) {
        const std::string svg = Read(name);
        EXPECT_NE(svg.find("fill=\"#c8913c\""), std::string::npos);
        EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf", std::regex::icase)));
        const int status =
            std::system(("rsvg-convert " + Path(name) + " -o " + Path("out.png") + " 2> " + Path("rsvg.err")).c_str());
        EXPECT_EQ(status, 0) << Read("rsvg.err");
        EXPECT_EQ(Read("out.png").rfind("\x89PNG", 0), 0u);
    }
};

TEST_F(SnapshotRender, NearlyDegenerateCoordinatesUnderGroupAll) {
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/examples/box_tower.obj");
    std::stringstream mesh;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("mtllib", 0) == 0) continue;
        mesh << (line == "v 1 3 5" ? "v 1 3.0001 5" : line) << '\n';
    }
    ASSERT_NE(mesh.str().find("v 1 3.0001 5"), std::string::npos);
    Write("tilt.obj", mesh.str());
    Write("s.session", "load " + Path("tilt.obj") + "\nset \"Group all=1\"\nsnapshot " + Path("tilt.svg") + "\n");
    const kvtest::CommandRun run = Kelvane("session " + Path("s.session"));
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_NE(Read("tilt.svg").find("xlink:href=\"#checker\""), std::string::npos);  // the roofs keep theirs
    ExpectRenders("tilt.svg");
}

TEST_F(SnapshotRender, SliverChecks) {
    // Coordinates whose checks have sides 0.0003 degrees apart on screen: corner (x, y) gets the
    // inverse of [[1, 1], [1, 1 + 1e-5]] times (x, y).
    MNMesh mesh = testmesh::QuadStrip(1);
    mesh.m.resize(2);
    MNMapFace mf;
    mf.deg = 4;
    for (const Point3 uv : {Point3(0, 0, 0), Point3(100001, -100000, 0), Point3(1, 0, 0), Point3(-100000, 100000, 0)})
        mf.tv.push_back(mesh.m[1].NewVert(uv));
    mesh.m[1].f.push_back(mf);
    kvhost::SnapshotScene s;
    s.camera.eye = Point3(0.5, 0.5, 10);
    s.camera.target = Point3(0.5, 0.5, 0);
    s.camera.up = Point3(0, 1, 0);
    s.camera.width = 200, s.camera.height = 100;
    s.camera.fovDegrees = 30;
    s.mesh = &mesh;
    Write("sliver.svg", kvhost::BuildSnapshotSvg(s));
    ExpectRenders("sliver.svg");
}

}  // namespace
