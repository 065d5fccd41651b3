// The cut of echoed text: 40 bytes and "...", never inside a well-formed UTF-8 character, while
// bytes that are not UTF-8 are cut at 40 as they come.
#include "host/EchoText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvhost::ClipText;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ClipText, CutsAtFortyBytesButNeverInsideAUtf8Character) {
    const std::string a38(38, 'a'), a39(39, 'a');
    struct Case {
        const char* name;
        std::string text, clipped;
    };
    const Case cases[] = {
        {"short text stays whole", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"forty bytes stay whole", a38 + "\xC3\xA9", a38 + "\xC3\xA9"},
        {"ascii is cut at 40", std::string(41, 'x'), std::string(40, 'x') + "..."},
        {"a two-byte character ending at 40 is kept", a38 + "\xC3\xA9" "b", a38 + "\xC3\xA9..."},
        {"a two-byte character across 40 is left out", a39 + "\xC3\xA9", a39 + "..."},
        {"a three-byte character across 40", a38 + "\xE2\x82\xAC", a38 + "..."},
        {"a four-byte character across 40, one byte in", a39 + "\xF0\x9F\x98\x80", a39 + "..."},
        {"a four-byte character across 40, three bytes in", std::string(37, 'a') + "\xF0\x9F\x98\x80",
         std::string(37, 'a') + "..."},
        {"only two-byte characters", Repeat("\xC3\xA9", 30), Repeat("\xC3\xA9", 20) + "..."},
        // Not UTF-8: cut at 40 as before.
        {"stray bytes", std::string(45, '\xFF'), std::string(40, '\xFF') + "..."},
        {"a lead byte whose sequence is broken", a39 + "\xE9" "01", a39 + "\xE9..."},
        {"an overlong form", a39 + "\xC0\x80", a39 + "\xC0..."},
        {"an encoded surrogate", a38 + "\xED\xA0\x80", a38 + "\xED\xA0..."},
        // Control bytes are still shown as '?'.
        {"control bytes", "a\tb\x7F", "a?b?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipText(c.text), c.clipped);
    }
}

}  // namespace
