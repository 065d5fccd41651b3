// The report's text: every byte outside a well-formed UTF-8 sequence becomes one U+FFFD, the rest
// is copied as it is; a number that is not finite is written as null.
#include "host/Report.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each case pairs an input with the exact bytes ValidUtf8 must return. For example, "\xE2\xC3\xA9"
// keeps "\xC3\xA9": the lead byte E2 needs a continuation byte, C3 is not one, so only E2 becomes
// R.
TEST(ReportText, EachByteOutsideAWellFormedSequenceBecomesOneReplacementCharacter) {
    // R is U+FFFD encoded as UTF-8; each rejected byte is expected to become exactly one R.
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII and controls", std::string("a\tb\0c", 5), std::string("a\tb\0c", 5)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"broken three-byte start", "\xE9" "01", R + "01"},
        {"bytes never in UTF-8", "\xFF\xFE", R + R},
        {"lone continuation", "a\x80z", "a" + R + "z"},
        {"overlong two bytes", "\xC0\xAF", R + R},
        {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"cut at the end", "x\xE2\x82", "x" + R + R},
        {"a good sequence after a bad start", "\xE2\xC3\xA9", R + "\xC3\xA9"},
    };
    // The case name is streamed so that a failure reports which case it was.
    for (const Case& c : cases) EXPECT_EQ(kvhost::ValidUtf8(c.in), c.out) << c.name;
}

// Width, Height and Angle get NaN, +inf and -inf, while UOffset gets a finite control value.
TEST(ReportText, NumbersThatAreNotFiniteAreNull) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    kvtest::ModScene scene(kvtest::QuadStrip(1));
    const MNMesh& mesh = scene.Evaluate();
    IParamBlock2& block = scene.Block();
    block.SetValue(PARAM_WIDTH, 0, nan);
    block.SetValue(PARAM_HEIGHT, 0, inf);
    block.SetValue(PARAM_ANGLE, 0, -inf);
    block.SetValue(PARAM_U_OFFSET, 0, 2.5f);
    kvhost::ReportSource source;
    source.block = &block;
    source.mesh = &mesh;
    const std::string text = kvhost::ReportText(source);
    // Both searches are needed: "inf\"" catches "inf" and "-inf", and quoted text would be a
    // string rather than null.
    EXPECT_EQ(text.find("\"nan\""), std::string::npos);
    EXPECT_EQ(text.find("inf\""), std::string::npos);
    // Parsing also proves the text is valid JSON, since nlohmann::json::parse throws on bare nan
    // or inf tokens.
    const nlohmann::json params = nlohmann::json::parse(text)["parameters"];
    EXPECT_TRUE(params["Width"].is_null());
    EXPECT_TRUE(params["Height"].is_null());
    EXPECT_TRUE(params["Angle"].is_null());
    EXPECT_EQ(params["UOffset"], 2.5);
    // The vector form is checked on its own: -nan also gives null, and the finite 1.0f is written
    // with its decimal point.
    EXPECT_EQ(kvhost::ReportVector(Point3(inf, 1.0f, -nan)).dump(), "[null,1.0,null]");
}

}  // namespace
