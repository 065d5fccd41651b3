// A snapshot of faces whose texture coordinates are nearly degenerate goes through an SVG
// renderer: the box tower with one top corner lifted by 1e-4 under "Group all", whose walls
// project to slivers with checks far larger than the picture.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

class SnapshotRender : public kvtest::CommandTest {};

TEST_F(SnapshotRender, NearlyDegenerateCoordinatesRenderWithFiniteNumbers) {
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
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

    const std::string svg = Read("tilt.svg");
    EXPECT_NE(svg.find("fill=\"#c8913c\""), std::string::npos);  // the slivers, flat
    EXPECT_NE(svg.find("xlink:href=\"#checker\""), std::string::npos);  // the roofs keep their checks
    EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf", std::regex::icase)));
    const int status = std::system(("rsvg-convert " + Path("tilt.svg") + " -o " + Path("tilt.png") + " 2> " +
                                    Path("rsvg.err")).c_str());
    EXPECT_EQ(status, 0) << Read("rsvg.err");
    EXPECT_EQ(Read("tilt.png").rfind("\x89PNG", 0), 0u);
}

}  // namespace
