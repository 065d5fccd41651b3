// A Get UV click in a session leaves the parameters that `kelvane map --get-uv-from-face` leaves
// for the same face (and, after a Ctrl-click on one of its edges, with --forced-edge).
#include "support/CommandTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

class GetUVClick : public kvtest::CommandTest {
protected:
    nlohmann::json Parameters(const std::string& reportName) {
        nlohmann::json params = nlohmann::json::parse(Read(reportName)).at("parameters");
        // The tool's own switch: on while the tool runs, which a one-shot request never is.
        params.erase("GetUV");
        return params;
    }
};

TEST_F(GetUVClick, LeavesTheParametersOfTheOneShotRequest) {
    const std::string mesh = std::string(KELVANE_SOURCE_DIR) + "/examples/textured_quads.obj";
    struct Case {
        int face;
        int forcedEdge;    // -1: a plain click only
        std::string ctrl;  // the Ctrl-click line after the plain click
    };
    // Edges 5 and 1 are the right and left sides of face 1; edge 0 is the bottom of face 0.
    const Case cases[] = {{1, -1, ""}, {2, -1, ""}, {1, 5, "click edge 5 ctrl"}, {1, 1, "click edge 1 ctrl"},
                          {0, 0, "click edge 0 ctrl"}};
    for (const Case& c : cases) {
        Write("read.session", "load " + mesh + "\nset UTile=3\nopen\nbutton general \"Get UV from face\"\nclick face " +
                                  std::to_string(c.face) + "\n" + c.ctrl + "\nreport " + Path("session.json") + "\n");
        ASSERT_EQ(Kelvane("session " + Path("read.session")).status, 0) << Read("stderr");
        std::string args = "map " + mesh + " -o " + Path("out.obj") + " --set UTile=3 --get-uv-from-face " +
                           std::to_string(c.face) + " --report " + Path("map.json");
        if (c.forcedEdge >= 0) args += " --forced-edge " + std::to_string(c.forcedEdge);
        ASSERT_EQ(Kelvane(args).status, 0) << Read("stderr");
        const nlohmann::json clicked = Parameters("session.json"), requested = Parameters("map.json");
        EXPECT_EQ(clicked, requested) << "face " << c.face << " edge " << c.forcedEdge << "\n"
                                      << clicked.dump() << "\n" << requested.dump();
        EXPECT_EQ(clicked.at("UTile"), 1.0);
    }
}

}  // namespace
