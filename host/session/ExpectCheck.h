// The `expect` line's check: find a dot path in the report and compare it with a value.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kvhost {

// The value at a dot-separated path (object keys or 0-based array indices), or none when missing.
std::optional<nlohmann::json> FindReportPath(const nlohmann::json& report, const std::string& path);

// Equality of JSON values where true and false equal 1 and 0 and numbers compare at single
// precision (the host's values are floats), recursively through arrays and objects.
bool ReportValuesEqual(const nlohmann::json& a, const nlohmann::json& b);

// Checks `PATH OP VALUE [TOL]` (op "==", "!=" or "~="); answers none when it holds, else the
// actual value as text ("missing" for a missing path).
std::optional<std::string> CheckExpectation(const nlohmann::json& report, const std::string& path,
                                            const std::string& op, const nlohmann::json& value, double tolerance);

}  // namespace kvhost
