// The report's text, byte for byte: a scene with chains, picks, a string that is not UTF-8 and
// numbers that are not finite, reported as `map --report` and a session's `report` write it (open,
// and after a collapse), against the texts kept in tests/host/report_golden; the text handed out
// in pieces as it is made, and `expect`'s look-up in that text.
#include "host/Report.h"
#include "host/Scene.h"
#include "host/editing/EditingRuntime.h"
#include "host/session/ExpectCheck.h"
#include "host/session/SessionReport.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"
#include "support/TextDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Golden(const std::string& name) {
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/tests/host/report_golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using kvtest::FirstDifference;

// A strip of quads under the opened modifier with two chains, picked faces and edges (one outside
// the mesh), "Level" holding bytes that are not UTF-8, and values that are not finite.
class ReportGolden : public ::testing::Test {
protected:
    ReportGolden() : scene(KELVANE_PLUGIN_PATH) {}
    ~ReportGolden() override { runtime.reset(); }

    void SetUpScene(int quads) {
        scene.SetMesh(kvtest::QuadStrip(quads));
        runtime = std::make_unique<kvhost::EditingRuntime>(scene);
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        runtime->Open();
        IParamBlock2& block = *scene.Block();
        block.SetValue(PARAM_CHAIN_ON, 0, 1);
        ASSERT_NE(scene.Evaluate(), nullptr);
        IKelvane* kv = GetKelvaneInterface(scene.Mod());
        std::string why;
        ASSERT_TRUE(kv->DrawChain({0, 1, 2}, &why)) << why;
        ASSERT_TRUE(kv->DrawChain({4, 5}, &why)) << why;
        kv->AppendPickedFaces({3});
        kv->AppendPickedEdges({2, 1000});
        block.SetValue(PARAM_LEVEL, 0, "0\xFF" "1\xE2\x82");
        block.SetValue(PARAM_ANGLE, 0, inf);
        block.SetValue(PARAM_U_OFFSET, 0, 2.5f);
        block.SetValue(PARAM_V_OFFSET, 0, 0.6097195148468018f);
        block.SetValue(PARAM_HEIGHT, 0, nan);
        runtime->RunLoop();
        ASSERT_NE(scene.Evaluate(), nullptr);
    }

    kvhost::Scene scene;
    std::unique_ptr<kvhost::EditingRuntime> runtime;
};

TEST_F(ReportGolden, MapAndSessionReportsKeepTheirBytes) {
    ASSERT_NO_FATAL_FAILURE(SetUpScene(6));
    kvhost::ReportSource map;
    map.block = scene.Block();
    map.t = scene.Core().GetTime();
    map.modifier = GetKelvaneInterface(scene.Mod());
    map.mesh = &scene.Evaluate()->GetMesh();
    const std::string mapText = kvhost::ReportText(map);
    EXPECT_EQ(FirstDifference(mapText, Golden("map.json")), "");
    // Every kind of value is there: null, a float's own digits, a whole float, text made valid.
    for (const char* part : {"null", "0.6097195148468018", "2.5", "10.0", "\"0\xEF\xBF\xBD" "1\xEF\xBF\xBD\xEF\xBF\xBD\"",
                             "\"active\": true", "\"active\": false", "1000"})
        EXPECT_NE(mapText.find(part), std::string::npos) << part;

    EXPECT_EQ(FirstDifference(kvhost::ReportText(kvhost::SessionReport(*runtime)), Golden("session.json")), "");
    runtime->Collapse();
    runtime->RunLoop();
    EXPECT_EQ(FirstDifference(kvhost::ReportText(kvhost::SessionReport(*runtime)), Golden("collapsed.json")), "");
}

TEST_F(ReportGolden, ALargeReportArrivesInBoundedPiecesAndExpectFindsItsValues) {
    ASSERT_NO_FATAL_FAILURE(SetUpScene(3000));
    const kvhost::ReportSource source = kvhost::SessionReport(*runtime);
    std::string whole;
    size_t pieces = 0, largest = 0;
    kvhost::WriteReport(source, [&](std::string_view piece) {
        ++pieces;
        largest = std::max(largest, piece.size());
        whole += piece;
    });
    EXPECT_EQ(whole, kvhost::ReportText(source));
    EXPECT_GT(pieces, 20u);
    EXPECT_LT(largest, 100'000u);

    // The look-up in the text finds what the whole parsed tree holds, subtrees included.
    const nlohmann::json tree = nlohmann::json::parse(whole);
    for (const char* path : {"chains.1", "chains.0.elements.2.offset.0", "chains.2", "edges.2999.f1", "edges.9000",
                             "frames.5.axes.2", "frames.5.axes.2.1", "frames.5.axes.3", "frames.x", "map_centers.0",
                             "parameters.Level", "parameters.Height", "parameters.Height.x", "parameters.Chain on",
                             "picked.edges.1", "picked", "editing.viewports.1.eye.2", "editing.rollouts", "editing.open",
                             "", ".", "parameters.", "chains.01", "chains.-1", "edges.2999.f1.0"}) {
        const std::optional<nlohmann::json> expected = kvhost::FindReportPath(tree, path);
        const std::optional<nlohmann::json> found = kvhost::FindReportPathInText(whole, path);
        EXPECT_EQ(found.has_value(), expected.has_value()) << path;
        if (found && expected) {
            EXPECT_EQ(*found, *expected) << path;
        }
    }
}

}  // namespace
