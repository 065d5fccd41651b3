// Meshes at the largest vertex coordinate the reader takes: frames, the default view, picking, the
// report and the snapshot stay finite, and show what the same mesh at unit size shows; a
// coordinate past it is refused when the mesh is read, by `map` and by a session's `load`.
#include "support/CommandTest.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// A tetrahedron filling the box at +-B, one edge along the box's diagonal: the longest edge and
// the farthest corner from the default eye that coordinates up to B allow.
std::string Tetrahedron(const std::string& b) {
    const std::string m = "-" + b;
    return "v " + m + " " + m + " " + m + "\nv " + b + " " + b + " " + b + "\nv " + b + " " + m + " " + m + "\nv " + m +
           " " + b + " " + m + "\nf 2 3 1\nf 4 2 1\nf 3 4 1\nf 4 3 2\n";
}

// The nulls in a report: the numbers that are not finite.
int Nulls(const nlohmann::json& j) {
    int n = j.is_null() ? 1 : 0;
    if (j.is_structured())
        for (const auto& item : j) n += Nulls(item);
    return n;
}

class CoordinateBound : public kvtest::CommandTest {
protected:
    // The report and snapshot of a session on the mesh NAME that picks every face it can.
    void Session(const std::string& name) {
        Write("s.session", "load " + Path(name + ".obj") +
                               "\nopen\nkey 2\nclick face 0\nclick face 1 ctrl\nclick face 2 ctrl\nclick face 3 ctrl\n"
                               "report " + Path(name + ".json") + "\nsnapshot " + Path(name + ".svg") + "\n");
        const kvtest::CommandRun run = Kelvane("session " + Path("s.session"));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // The <line> elements of a snapshot: the edges as drawn.
    std::string Edges(const std::string& svg) {
        std::string lines;
        const std::string text = Read(svg);
        const std::regex line("<line [^>]*>");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            lines += it->str() + "\n";
        return lines;
    }
};

TEST_F(CoordinateBound, AtTheBoundFramesViewsAndPicksStayFinite) {
    Write("unit.obj", Tetrahedron("1"));
    Write("bound.obj", Tetrahedron("1e18"));

    // map: finite frames and coordinates, not all alike.
    const kvtest::CommandRun map =
        Kelvane("map " + Path("bound.obj") + " -o " + Path("out.obj") + " --report " + Path("map.json"));
    ASSERT_EQ(map.status, 0) << map.err;
    const nlohmann::json report = nlohmann::json::parse(Read("map.json"));
    EXPECT_EQ(Nulls(report), 0);
    ASSERT_EQ(report["frames"].size(), 4u);
    for (const auto& frame : report["frames"]) EXPECT_GT(frame["edge_length"].get<double>(), 2e18);
    std::smatch vt;
    const std::string out = Read("out.obj");
    std::vector<std::string> coordinates;
    for (auto it = out.cbegin(); std::regex_search(it, out.cend(), vt, std::regex("vt ([^\n]*)\n")); it = vt[0].second)
        coordinates.push_back(vt[1]);
    ASSERT_GE(coordinates.size(), 3u);
    for (const std::string& c : coordinates) EXPECT_FALSE(std::regex_search(c, std::regex("nan|inf"))) << c;
    EXPECT_NE(coordinates[0], coordinates[1]);

    // A session: the default view, the picks and the snapshot match the unit-size mesh's.
    Session("unit");
    Session("bound");
    const nlohmann::json editing = nlohmann::json::parse(Read("bound.json"));
    EXPECT_EQ(Nulls(editing), 0);
    const nlohmann::json unit = nlohmann::json::parse(Read("unit.json"));
    EXPECT_EQ(editing["picked"]["faces"], unit["picked"]["faces"]);
    EXPECT_FALSE(editing["picked"]["faces"].empty());
    const nlohmann::json& eye = editing["editing"]["viewports"][0]["eye"];
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(eye[i].get<double>() / 1e18, unit["editing"]["viewports"][0]["eye"][i].get<double>(), 1e-5);
    const std::string edges = Edges("bound.svg");
    EXPECT_EQ(std::count(edges.begin(), edges.end(), '\n'), 12);  // every face is drawn
    EXPECT_EQ(edges, Edges("unit.svg"));
}

TEST_F(CoordinateBound, PastTheBoundTheMeshIsRefused) {
    const std::string says = ": the mapping works in single precision";
    const std::pair<std::string, std::string> cases[] = {
        {"1.0000001e18", ":2: coordinate 1.0000001e+18 is larger than 1e+18" + says},
        {"-1e20", ":2: coordinate -1e+20 is smaller than -1e+18" + says},
        {"3e38", ":2: coordinate 3e+38 is larger than 1e+18" + says},
    };
    for (const auto& [b, message] : cases) {
        SCOPED_TRACE(b);
        Write("past.obj", "v 0 0 0\nv 0 " + b + " 0\nv 0 0 1\nf 1 2 3\n");
        const kvtest::CommandRun map = Kelvane("map " + Path("past.obj") + " -o " + Path("out.obj"));
        EXPECT_EQ(map.status, 1);
        EXPECT_EQ(map.err, "kelvane: " + Path("past.obj") + message + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("out.obj")));
        Write("s.session", "load " + Path("past.obj") + "\n");
        const kvtest::CommandRun session = Kelvane("session " + Path("s.session"));
        EXPECT_EQ(session.status, 1);
        EXPECT_EQ(session.err, Path("s.session") + ":1: " + Path("past.obj") + message + "\n");
    }
}

}  // namespace
