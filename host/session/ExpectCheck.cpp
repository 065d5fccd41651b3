/*
 * Answers a script's `expect` lines against a JSON report. FindReportPath walks a parsed report
 * along a dot path. FindReportPathInText follows the same path during parsing through the parser
 * callback, so only the value found is kept. CheckFoundValue turns the expected value's strings
 * into report text. It then compares with ReportValuesEqual for == and != or by tolerance
 * otherwise. It answers none when the check holds, else the actual value's text. CheckExpectation
 * is CheckFoundValue on the result of FindReportPath.
 */
#include "host/session/ExpectCheck.h"

#include "host/Report.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvhost {

namespace {

// Booleans read as 1 and 0, so true equals 1 in every numeric comparison. Strings, null and
// containers are not numbers.
bool AsNumber(const nlohmann::json& j, double* out) {
    if (j.is_boolean()) *out = j.get<bool>() ? 1.0 : 0.0;
    else if (j.is_number()) *out = j.get<double>();
    else return false;
    return true;
}

// Indices are plain digits only, with no sign. There are at most nine of them, so std::stoul
// cannot overflow. Leading zeros are allowed: "01" reads as 1.
bool IsIndex(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The value with every string as the report would show it (invalid UTF-8 bytes as U+FFFD), so
// that a script's raw bytes compare with the report's text of them.
nlohmann::json AsReportText(const nlohmann::json& j) {
    // Object keys are converted too, so a key holding invalid bytes matches the report's text of
    // it.
    if (j.is_string()) return ValidUtf8(j.get_ref<const std::string&>());
    if (!j.is_structured()) return j;
    nlohmann::json out = j.is_array() ? nlohmann::json::array() : nlohmann::json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (j.is_array()) out.push_back(AsReportText(*it));
        else out[ValidUtf8(it.key())] = AsReportText(*it);
    }
    return out;
}

}  // namespace

// Example: "a.0.b" takes key a, then array item 0, then key b. An empty segment, as in "a..b" or a
// trailing dot, looks up an empty key in an object and fails in an array.
std::optional<nlohmann::json> FindReportPath(const nlohmann::json& report, const std::string& path) {
    const nlohmann::json* at = &report;
    size_t pos = 0;
    while (true) {
        const size_t dot = path.find('.', pos);
        const std::string seg = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (at->is_object()) {
            const auto it = at->find(seg);
            if (it == at->end()) return std::nullopt;
            at = &*it;
        } else if (at->is_array() && IsIndex(seg)) {
            const size_t i = std::stoul(seg);
            if (i >= at->size()) return std::nullopt;
            at = &(*at)[i];
        } else {
            return std::nullopt;
        }
        // The last segment answers a copy of the value it reached.
        if (dot == std::string::npos) return *at;
        pos = dot + 1;
    }
}

std::optional<nlohmann::json> FindReportPathInText(std::string_view text, const std::string& path) {
    std::vector<std::string> segs;
    for (size_t pos = 0;;) {
        const size_t dot = path.find('.', pos);
        segs.push_back(path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    // The containers open around the item being parsed (the parser's depth tells how many: it
    // reports no end for a container it was told to skip).
    struct Open {
        bool onPath;  // on the path, or inside the value found
        bool isArray;
        size_t next = 0;  // an array's index of the next item
        std::string key;  // an object's key of the next item
    };
    std::vector<Open> open;
    std::optional<nlohmann::json> found;
    // Whether the item starting at DEPTH (the containers around it) is on the path.
    const auto onPath = [&](size_t depth) {
        if (depth == 0) return true;
        Open& parent = open[depth - 1];
        if (!parent.onPath) return false;
        if (depth > segs.size()) return true;
        const std::string& seg = segs[depth - 1];
        if (!parent.isArray) return parent.key == seg;
        const size_t index = parent.next++;
        return IsIndex(seg) && std::stoul(seg) == index;
    };
    using Event = nlohmann::json::parse_event_t;
    // Returning false makes the parser drop the item. A dropped key also drops its value, and a
    // dropped container reports no end. Example: {"a":[5,6]} with path "a.1" drops 5 at index 0
    // and moves 6 into found.
    const nlohmann::json::parser_callback_t keep = [&](int d, Event event, nlohmann::json& parsed) {
        const size_t depth = static_cast<size_t>(d);
        switch (event) {
            case Event::key:
                // Entries of containers already closed are cut off. The container holding this key
                // is open[depth - 1], which gets its next key.
                open.resize(depth);
                open.back().key = parsed.get<std::string>();
                return onPath(depth);
            case Event::object_start:
            case Event::array_start: {
                open.resize(depth);
                const bool on = onPath(depth);
                open.push_back({on, event == Event::array_start, 0, {}});
                return on;
            }
            case Event::object_end:
            case Event::array_end:
                open.resize(depth + 1);
                // A container that is on the path and ends at the path's depth is the value
                // sought. It is moved out and dropped from the outer tree.
                if (open.back().onPath && depth == segs.size()) {
                    found = std::move(parsed);
                    return false;
                }
                return true;
            case Event::value: {
                open.resize(depth);
                const bool on = onPath(depth);
                // Values off the path are dropped, values above the target depth are kept, and the
                // target value itself is moved out.
                if (!on || depth != segs.size()) return on;
                found = std::move(parsed);
                return false;
            }
        }
        return false;
    };
    // The parse throws the library's parse_error for text that is not JSON, and nothing is
    // returned in that case.
    const nlohmann::json rest = nlohmann::json::parse(text.begin(), text.end(), keep);  // what is left: discarded
    return found;
}

bool ReportValuesEqual(const nlohmann::json& a, const nlohmann::json& b) {
    double x = 0, y = 0;
    // Both sides are compared as floats: 0.1 equals 0.1 read back from a float, and true equals 1.
    if (AsNumber(a, &x) && AsNumber(b, &y)) return static_cast<float>(x) == static_cast<float>(y);
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!ReportValuesEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // Objects are equal when their sizes match and every key of a has an equal value in b,
        // whatever the key order.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !ReportValuesEqual(*it, *other)) return false;
        }
        return true;
    }
    // Strings, null and mixed kinds fall to plain JSON equality. A string and a number are never
    // equal.
    return a == b;
}

std::optional<std::string> CheckExpectation(const nlohmann::json& report, const std::string& path,
                                            const std::string& op, const nlohmann::json& given, double tolerance) {
    return CheckFoundValue(FindReportPath(report, path), op, given, tolerance);
}

std::optional<std::string> CheckFoundValue(const std::optional<nlohmann::json>& actual, const std::string& op,
                                           const nlohmann::json& given, double tolerance) {
    const nlohmann::json value = AsReportText(given);
    // A missing path fails every op, != included.
    if (!actual) return std::string("missing");
    bool holds = false;
    if (op == "==") holds = ReportValuesEqual(*actual, value);
    else if (op == "!=") holds = !ReportValuesEqual(*actual, value);
    else {
        double x = 0, y = 0;
        // A hair of slack so that a tolerance written in decimals holds at its own edge.
        holds = AsNumber(*actual, &x) && AsNumber(value, &y) &&
                std::fabs(x - y) <= tolerance + 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (holds) return std::nullopt;
    // The actual value is written compact, with invalid UTF-8 replaced, so the message is always
    // valid text.
    return actual->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kvhost
