// Cuts user text (values, names, captions, paths) echoed in a message to a readable length, and
// words an index that is not in the mesh the same way everywhere.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kvhost {

// The length of the well-formed UTF-8 sequence that starts s (2 to 4 bytes), or 0 when s does not
// start with one (an ASCII byte, a stray or overlong byte, a surrogate, a sequence cut short).
inline std::size_t Utf8SequenceLength(std::string_view s) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    const unsigned char c = at(0);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    if (n == 0 || s.size() < n || at(1) < lo || at(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return n;
}

// The first `most` bytes of s (40 unless given), followed by "..." when s is longer; control bytes
// shown as '?'. A cut never splits a well-formed UTF-8 character: one that would cross the last
// byte kept is left out whole. Bytes that are not UTF-8 are cut at `most` all the same.
inline std::string ClipText(std::string_view s, std::size_t most = 40) {
    std::size_t keep = std::min(s.size(), most);
    if (s.size() > most)
        for (std::size_t i = 0; i < most;) {
            const std::size_t n = Utf8SequenceLength(s.substr(i));
            if (n > 0 && i + n > most) {
                keep = i;
                break;
            }
            i += n > 0 ? n : 1;
        }
    std::string out;
    for (std::size_t i = 0; i < keep; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (s.size() > most) out += "...";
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
