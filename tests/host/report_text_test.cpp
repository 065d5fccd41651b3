// The report's text: every byte outside a well-formed UTF-8 sequence becomes one U+FFFD, the rest
// is copied as it is.
#include "host/Report.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportText, EachByteOutsideAWellFormedSequenceBecomesOneReplacementCharacter) {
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
    for (const Case& c : cases) EXPECT_EQ(kvhost::ValidUtf8(c.in), c.out) << c.name;
}

}  // namespace
