// `expect` semantics: dot paths into the report, equality with booleans as 0/1 and numbers at
// single precision, the tolerance, and what a failure reports as the actual value.
#include "host/session/ExpectCheck.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Sample report with a boolean, an integer, a float, a string, an array, numeric object keys and a
// key holding a blank, which the path tests reach.
const json kReport = json::parse(R"({
  "parameters": {"Width": 0.1, "Chain on": 1, "Name": "a.b"},
  "editing": {"open": true, "tool": -1, "cursor": "arrow", "mode_stack": ["base", "plugin"],
              "rollouts": {"103": {"controls": {"1001": {"checked": false, "value": 2.5}}}},
              "viewports": [{"eye": [1, 2, 3]}, {"eye": [0, 0, 1]}]}
})");

TEST(ExpectCheck, PathsReachKeysAndIndices) {
    // A path is split at dots. A segment indexes an array or names an object key, including
    // numeric keys such as 103. Here the second viewport's eye [0,0,1] gives element 2, which is
    // 1.
    EXPECT_EQ(kvhost::FindReportPath(kReport, "editing.viewports.1.eye.2"), json(1));
    EXPECT_EQ(kvhost::FindReportPath(kReport, "editing.rollouts.103.controls.1001.value"), json(2.5));
    EXPECT_EQ(kvhost::FindReportPath(kReport, "parameters.Chain on"), json(1));
    EXPECT_EQ(kvhost::FindReportPath(kReport, "editing"), kReport["editing"]);
    // Each of these fails: an index past the end, a non-numeric or negative index, a step into a
    // non-container, an empty segment and an unknown key.
    for (const char* missing : {"editing.viewports.2", "editing.viewports.x", "editing.open.x", "parameters.Name.b",
                                "editing..open", "editing.viewports.-1", "nothing"})
        EXPECT_FALSE(kvhost::FindReportPath(kReport, missing)) << missing;
}

TEST(ExpectCheck, ComparesAsTheLanguageSays) {
    struct Case {
        const char* path;
        const char* op;
        json value;
        double tol;
        const char* failure;  // null: the expectation holds
    };
    // Booleans compare as 0 and 1, and numbers compare at float precision, so 0.1f and 0.1 both
    // match the stored Width. Arrays compare element by element under the same rules, so
    // [false,0,true] equals [0,0,1]. For ~=, |2.5-2.4| is within 0.1 but not within 0.05. A string
    // never passes ~=, and a missing path fails with "missing" even for !=.
    const Case cases[] = {
        {"editing.open", "==", 1, 0, nullptr},
        {"editing.open", "==", true, 0, nullptr},
        {"editing.open", "!=", 0, 0, nullptr},
        {"editing.rollouts.103.controls.1001.checked", "==", 0, 0, nullptr},
        {"parameters.Chain on", "==", true, 0, nullptr},
        {"parameters.Width", "==", 0.1f, 0, nullptr},  // the float the host stored
        {"parameters.Width", "==", 0.1, 0, nullptr},   // written as a script writes it
        {"parameters.Width", "==", 0.2, 0, "0.1"},
        {"editing.tool", "==", -1.0, 0, nullptr},
        {"editing.cursor", "==", "arrow", 0, nullptr},
        {"editing.cursor", "==", 0, 0, "\"arrow\""},
        {"editing.mode_stack", "==", json::parse(R"(["base","plugin"])"), 0, nullptr},
        {"editing.mode_stack", "==", json::parse(R"(["base"])"), 0, "[\"base\",\"plugin\"]"},
        {"editing.viewports.0.eye", "==", json::parse("[1.0, 2, true]"), 0, "[1,2,3]"},
        {"editing.viewports.1.eye", "==", json::parse("[false, 0, true]"), 0, nullptr},
        {"editing.rollouts.103.controls.1001.value", "~=", 2.4, 0.1, nullptr},
        {"editing.rollouts.103.controls.1001.value", "~=", 2.4, 0.05, "2.5"},
        {"editing.open", "~=", 0.9, 0.2, nullptr},
        {"editing.cursor", "~=", 1, 100, "\"arrow\""},
        {"editing.missing", "!=", 1, 0, "missing"},
        {"editing.missing", "==", nullptr, 0, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.op + " " + c.value.dump());
        // The answer is empty when the expectation holds, or the actual value's text when it does
        // not.
        const auto failure = kvhost::CheckExpectation(kReport, c.path, c.op, c.value, c.tol);
        if (c.failure) {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(*failure, c.failure);
        } else {
            // The streamed *failure is read only when the expectation fails, which is when it
            // holds a value.
            EXPECT_FALSE(failure.has_value()) << *failure;
        }
    }
}

}  // namespace
