// Snapshots go through an SVG renderer: faces whose checks cannot be drawn (nearly degenerate
// coordinates under "Group all", checks 200,000 times longer than wide) are drawn flat,
// coordinates far from 0 (large offsets) give patterns a renderer takes, and checks finer than a
// pixel, which renderers leave unpainted, show as their average.
#include "host/session/SvgSnapshot.h"
#include "support/CommandTest.h"
#include "support/MeshBuilders.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

class SnapshotRender : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "rsvg-convert is not installed";
    }
    // Checks that NAME holds finite numbers only and converts to a PNG.
    void ExpectRenders(const std::string& name) {
        const std::string svg = Read(name);
        EXPECT_FALSE(std::regex_search(svg, std::regex("nan|inf", std::regex::icase)));
        const int status =
            std::system(("rsvg-convert " + Path(name) + " -o " + Path("out.png") + " 2> " + Path("rsvg.err")).c_str());
        EXPECT_EQ(status, 0) << Read("rsvg.err");
        EXPECT_EQ(Read("out.png").rfind("\x89PNG", 0), 0u);
    }
    // The faces of a 4 by 3 grid of quads over 5 by 4 vertices, numbered row by row from 1.
    static std::string GridFaces() {
        std::string faces;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                const int a = j * 5 + i + 1;
                faces += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 6) + " " +
                         std::to_string(a + 5) + "\n";
            }
        return faces;
    }
    // The pixels of the PNG NAME, row by row, red, green and blue each.
    std::vector<std::array<int, 3>> Pixels(const std::string& name) {
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(Path(name).c_str(), &w, &h, &channels, 3);
        std::vector<std::array<int, 3>> pixels;
        if (!data) {
            ADD_FAILURE() << name << ": " << stbi_failure_reason();
            return pixels;
        }
        for (int i = 0; i < w * h; ++i) pixels.push_back({data[3 * i], data[3 * i + 1], data[3 * i + 2]});
        stbi_image_free(data);
        return pixels;
    }
    // The pattern transforms of NAME in order, six numbers each.
    std::vector<std::vector<double>> Patterns(const std::string& name) {
        const std::string svg = Read(name);
        const std::regex matrix("patternTransform=\"matrix\\(([^)]*)\\)\"");
        std::vector<std::vector<double>> all;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), matrix); it != std::sregex_iterator(); ++it) {
            std::istringstream numbers((*it)[1].str());
            all.emplace_back();
            for (double v; numbers >> v;) all.back().push_back(v);
        }
        return all;
    }
};

TEST_F(SnapshotRender, NearlyDegenerateCoordinatesUnderGroupAll) {
    // The box tower's top edge from (1, 3, 5) to (3, 3, 5) lifted by 1e-4: under "Group all" the
    // wall below it gets coordinates 1e-4 wide, whose checks are far larger than the picture and
    // thousands of times longer than wide. It is drawn flat, as the tower's other walls are
    // (their coordinates lie on lines), and the roofs keep their checks.
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/examples/box_tower.obj");
    std::stringstream tower, lifted;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("mtllib", 0) == 0) continue;
        tower << line << '\n';
        lifted << (line == "v 1 3 5" ? "v 1 3.0001 5" : line == "v 3 3 5" ? "v 3 3.0001 5" : line) << '\n';
    }
    ASSERT_NE(lifted.str().find("v 3 3.0001 5\nv 1 3.0001 5"), std::string::npos);
    Write("tower.obj", tower.str());
    Write("tilt.obj", lifted.str());
    Write("s.session", "load " + Path("tower.obj") + "\nset \"Group all=1\"\nsnapshot " + Path("tower.svg") +
                           "\nload " + Path("tilt.obj") + "\nset \"Group all=1\"\nsnapshot " + Path("tilt.svg") + "\n");
    const kvtest::CommandRun run = Kelvane("session " + Path("s.session"));
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string svg = Read("tilt.svg");
    EXPECT_NE(svg.find("fill=\"#c8913c\""), std::string::npos);
    EXPECT_NE(svg.find("xlink:href=\"#checker\""), std::string::npos);  // the roofs keep theirs
    EXPECT_EQ(Patterns("tilt.svg").size(), Patterns("tower.svg").size());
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
    EXPECT_NE(Read("sliver.svg").find("fill=\"#c8913c\""), std::string::npos);
    ExpectRenders("sliver.svg");
}

// Large offsets put the coordinates far from 0: each pattern's origin is moved by whole repeats
// to near its face, so that the snapshot renders, and an offset of whole repeats ("Edge" offsets
// of 2 per repeat) draws the same checks as none.
TEST_F(SnapshotRender, LargeOffsets) {
    // A bumpy 4 by 3 grid of quads.
    std::string obj;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 4; ++i)
            obj += "v " + std::to_string(i * 1.5) + " " + std::to_string(j * 1.2) + " " +
                   std::to_string(0.4 * ((i * i + j) % 3)) + "\n";
    obj += GridFaces();
    Write("grid.obj", obj);
    struct Case {
        int type;  // "Transform type"
        const char* offset;
        const char* tiles;
        const char* angle;
        bool wholeRepeats;
    };
    const Case cases[] = {
        {0, "200", "1", "0", true},   {0, "200", "3", "33", true}, {1, "200", "3", "33", false},
        {0, "1e4", "1", "0", false},  {1, "1e4", "2.5", "-60", false},
        {0, "1e7", "3", "33", false}, {1, "1e7", "1", "33", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + ", UOffset " + c.offset + ", UTile " + c.tiles +
                     ", Angle " + c.angle);
        Write("s.session", "load " + Path("grid.obj") + "\nset \"Transform type=" + std::to_string(c.type) +
                               "\"\nset UTile=" + c.tiles + "\nset Angle=" + c.angle + "\nsnapshot " + Path("none.svg") +
                               "\nset UOffset=" + c.offset + "\nsnapshot " + Path("far.svg") + "\n");
        const kvtest::CommandRun run = Kelvane("session " + Path("s.session"));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto far = Patterns("far.svg");
        EXPECT_GE(far.size(), 8u);  // most faces keep their checks
        ExpectRenders("far.svg");
        if (!c.wholeRepeats) continue;
        const auto none = Patterns("none.svg");
        ASSERT_EQ(far.size(), none.size());
        for (std::size_t i = 0; i < far.size(); ++i)
            for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(far[i].at(k), none[i].at(k), 0.02) << i << ' ' << k;
    }
}

// Checks narrower than a pixel, which renderers paint not at all, are drawn in the average of
// their two colours: each face of a flat grid, looked at from straight above, gets coordinates
// from 0 to 0.1 times the tiles. At 10 tiles a check is 4.8 px wide; every pixel that shows one
// there shows the average at 100 and 1000 tiles (0.48 and 0.048 px).
TEST_F(SnapshotRender, ChecksFinerThanAPixelShowTheirAverage) {
    std::string obj;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 4; ++i) obj += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
    obj += GridFaces();
    Write("grid.obj", obj);
    const auto picture = [&](const std::string& tiles) {
        Write("s.session", "load " + Path("grid.obj") + "\nview 0 200 150 10 2 1.5 30 2 1.5 0 0 1 0\nset UTile=" +
                               tiles + "\nset VTile=" + tiles + "\nsnapshot " + Path("grid.svg") + "\n");
        const kvtest::CommandRun run = Kelvane("session " + Path("s.session"));
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectRenders("grid.svg");
        return Pixels("out.png");
    };
    using Colour = std::array<int, 3>;
    const auto near = [](const Colour& a, const Colour& b, int by) {
        return std::abs(a[0] - b[0]) <= by && std::abs(a[1] - b[1]) <= by && std::abs(a[2] - b[2]) <= by;
    };
    const Colour light{0xe6, 0xe6, 0xe6}, dark{0x3d, 0x5a, 0x80}, average{0x92, 0xa0, 0xb3};
    const auto checks = picture("10");
    std::vector<std::size_t> where;
    int lights = 0;
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (near(checks[i], light, 16) || near(checks[i], dark, 16)) {
            where.push_back(i);
            lights += near(checks[i], light, 16);
        }
    ASSERT_GT(lights, 3000);
    ASSERT_GT(where.size() - static_cast<std::size_t>(lights), 3000u);
    for (const char* tiles : {"100", "1000"}) {
        SCOPED_TRACE(std::string("tiles ") + tiles);
        const auto fine = picture(tiles);
        ASSERT_EQ(fine.size(), checks.size());
        std::size_t off = 0;
        for (std::size_t i : where) off += !near(fine[i], average, 2);
        EXPECT_EQ(off, 0u) << "of " << where.size() << " pixels";
    }
}

}  // namespace
