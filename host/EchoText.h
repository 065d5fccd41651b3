// Cuts user text (values, names, captions, paths) echoed in a message to a readable length, and
// words an index that is not in the mesh the same way everywhere.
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

// ClipText(s) between two marks ("\"abc\"" or "'abc'"), built by appending: g++ 12 at -O3 takes
// "\"" + ClipText(s) for an overlapping copy (-Wrestrict).
inline std::string QuoteText(std::string_view s, char mark = '"') {
    std::string out(1, mark);
    out.append(ClipText(s));
    out.push_back(mark);
    return out;
}

// Text a message is about rather than text it quotes (the path of the file it is about, the values
// a failed expectation compares): whole, as the user needs all of it, unless it is longer than any
// path can be (4096 bytes), which is cut as ClipText does.
inline std::string EchoSubject(std::string_view text) {
    constexpr std::size_t kLongest = 4096;
    return text.size() > kLongest ? ClipText(text) : std::string(text);
}

// "face 5 is not in the mesh (it has 1 face, numbered from 0)": an index that names no face, edge
// or vertex (kind: "face", "edge" or "vertex") of a mesh that has count of them.
inline std::string NotInMeshText(std::string_view kind, long long index, long long count) {
    const std::string plural = kind == "vertex" ? "vertices" : std::string(kind) + "s";
    std::string out = std::string(kind) + " " + std::to_string(index) + " is not in the mesh (it has ";
    if (count == 0) return out + "no " + plural + ")";
    return out + std::to_string(count) + " " + (count == 1 ? std::string(kind) : plural) + ", numbered from 0)";
}

}  // namespace kvhost
