// The words of an OBJ line as the reader and the writer both see them: whitespace-separated
// tokens up to one that starts a comment, and a face corner split at its slashes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvhost {

inline bool IsObjBlank(char c) {
    // One bit per byte below 0x21: space, TAB, CR, VT and FF.
    constexpr std::uint64_t kBlanks = (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\v') | (1ull << '\f');
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kBlanks >> u) & 1u) != 0;
}

struct ObjToken {
    std::string_view text;
    std::size_t offset = 0;  // where the token starts in the line
};

// Reads the tokens of one line in order; a token that starts with '#' ends them.
class ObjTokenReader {
public:
    explicit ObjTokenReader(std::string_view line) : line_(line) {}
    // The next token; false when there is none.
    bool Next(ObjToken* t) {
        const char* p = line_.data();
        const std::size_t n = line_.size();
        while (i_ < n && IsObjBlank(p[i_])) ++i_;
        if (i_ >= n || p[i_] == '#') {
            i_ = n;
            return false;
        }
        const std::size_t start = i_;
        while (i_ < n && !IsObjBlank(p[i_])) ++i_;
        t->text = std::string_view(p + start, i_ - start);
        t->offset = start;
        return true;
    }

private:
    std::string_view line_;
    std::size_t i_ = 0;
};

// A face corner split at its slashes: "v", "v/vt", "v//vn" or "v/vt/vn".
struct ObjCornerParts {
    std::string_view v, vt, vn;
    bool hasVt = false, hasVn = false;
};

// False for a corner that is none of the four forms (an empty part where a number belongs, or
// more than two slashes).
inline bool SplitObjCorner(std::string_view c, ObjCornerParts* out) {
    // Where the slashes are (a plain loop: corners are a few bytes long).
    std::size_t slash[3] = {c.size(), c.size(), c.size()};
    int slashes = 0;
    for (std::size_t i = 0; i < c.size() && slashes < 3; ++i)
        if (c[i] == '/') slash[slashes++] = i;
    out->v = c.substr(0, slash[0]);
    if (slashes == 0) return !out->v.empty();
    if (slashes == 1) {
        out->vt = c.substr(slash[0] + 1);
        out->hasVt = true;
        return !out->v.empty() && !out->vt.empty();
    }
    if (slashes > 2) return false;
    out->vt = c.substr(slash[0] + 1, slash[1] - slash[0] - 1);
    out->hasVt = !out->vt.empty();
    out->vn = c.substr(slash[1] + 1);
    out->hasVn = true;
    return !out->v.empty() && !out->vn.empty();
}

}  // namespace kvhost
