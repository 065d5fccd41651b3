// Errors of a session script: what went wrong on which line, and the exit status it gives
// (2 for a line that cannot run, 1 for a bad file or a failed `expect`).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kvhost {

class ScriptError : public std::runtime_error {
public:
    enum Kind { BadLine, BadFile, ExpectFailed };
    ScriptError(Kind k, std::int64_t lineNumber, const std::string& message)
        : std::runtime_error(message), kind(k), line(lineNumber) {}
    int ExitStatus() const { return kind == BadLine ? 2 : 1; }
    Kind kind;
    std::int64_t line;  // 1-based; 0 when the fault is not about one line
};

}  // namespace kvhost
