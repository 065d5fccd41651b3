// A chain drawn in a session by clicking face centres is the chain `kelvane map --chain` draws
// through the same faces: the same faces, entry edges and start vertices. The mesh's inner
// vertices lie off the regular grid, so every click is nearer one end of each edge by several
// pixels (a hundred pixels a unit) and no tie decides an edge or a start vertex.
#include "support/CommandTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class ChainDrawingMatch : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/tests/session/scripts/skew_grid.obj",
                                   Path("skew_grid.obj"));
    }
    // face, entry edge and start vertex of each element of the report's first chain
    std::vector<std::vector<int>> FirstChain(const std::string& report) const {
        const nlohmann::json r = nlohmann::json::parse(Read(report));
        std::vector<std::vector<int>> out;
        for (const auto& e : r.at("chains").at(0).at("elements"))
            out.push_back({e.at("face").get<int>(), e.at("edge").get<int>(), e.at("vertex").get<int>()});
        return out;
    }
};

TEST_F(ChainDrawingMatch, ClicksOnFaceCentresDrawWhatMapChainDraws) {
    const std::vector<std::vector<int>> paths = {{0, 1, 2, 6, 10}, {11, 7, 3, 2}, {4, 5, 9, 8}};
    for (const auto& path : paths) {
        std::string list, clicks;
        for (size_t k = 0; k < path.size(); ++k) {
            if (k) list += ',';
            list += std::to_string(path[k]);
            clicks += (k + 1 < path.size() ? "click face " : "dblclick face ") + std::to_string(path[k]) + "\n";
        }
        const kvtest::CommandRun map = Kelvane("map " + Path("skew_grid.obj") + " -o " + Path("out.obj") + " --chain " + list +
                                               " --report " + Path("map.json"));
        ASSERT_EQ(map.status, 0) << map.err;
        Write("draw.ks", "load " + Path("skew_grid.obj") +
                             "\nview 2000 2000 90 4 3 10 4 3 0 0 1 0\nset \"Chain on=1\"\nopen\ntool chains 1132 13061\n" +
                             clicks + "report " + Path("session.json") + "\n");
        const kvtest::CommandRun session = Kelvane("session " + Path("draw.ks"));
        ASSERT_EQ(session.status, 0) << session.err;
        const auto drawn = FirstChain("session.json");
        EXPECT_EQ(drawn.size(), path.size()) << list;
        EXPECT_EQ(drawn, FirstChain("map.json")) << list;
    }
}

}  // namespace
