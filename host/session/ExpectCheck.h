// The `expect` line's check: find a dot path in the report and compare it with a value.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kvhost {

// The value at a dot-separated path (object keys or 0-based array indices), or none when missing.
std::optional<nlohmann::json> FindReportPath(const nlohmann::json& report, const std::string& path);

// The same in the report's text, parsed keeping only the value found: a large report's other
// parts are never built as a tree. Throws the JSON library's parse_error for text that is not JSON.
std::optional<nlohmann::json> FindReportPathInText(std::string_view text, const std::string& path);

// Equality of JSON values where true and false equal 1 and 0 and numbers compare at single
// precision (the host's values are floats), recursively through arrays and objects.
bool ReportValuesEqual(const nlohmann::json& a, const nlohmann::json& b);

// Checks `PATH OP VALUE [TOL]` (op "==", "!=" or "~="); answers none when it holds, else the
// actual value as text ("missing" for a missing path).
std::optional<std::string> CheckExpectation(const nlohmann::json& report, const std::string& path,
                                            const std::string& op, const nlohmann::json& value, double tolerance);
// The same check on the value found at the path (none: missing).
std::optional<std::string> CheckFoundValue(const std::optional<nlohmann::json>& actual, const std::string& op,
                                           const nlohmann::json& value, double tolerance);

}  // namespace kvhost
