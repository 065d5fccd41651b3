// Cuts user text (values, names, captions, paths) echoed in a message to a readable length.
#pragma once

#include <string>
#include <string_view>

namespace kvhost {

// The first 40 bytes of s, followed by "..." when s is longer; control bytes shown as '?'.
inline std::string ClipText(std::string_view s) {
    constexpr std::size_t kMax = 40;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (s.size() > kMax) out += "...";
    return out;
}

}  // namespace kvhost
