// Where two long texts first differ, for a test message that does not print them whole.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>

namespace kvtest {

// Empty when A and B are equal; else their sizes and 60 bytes of each from the first difference.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    const auto end = a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()));
    const std::size_t at = static_cast<std::size_t>(std::mismatch(a.begin(), end, b.begin()).first - a.begin());
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(at) + ": '" + a.substr(at, 60) + "' against '" + b.substr(at, 60) + "'";
}

}  // namespace kvtest
