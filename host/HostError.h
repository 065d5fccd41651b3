// Errors the host reports to the user: one line of text and whether the input or the command
// line is at fault.
#pragma once
#include <stdexcept>
#include <string>

namespace kvhost {

class HostError : public std::runtime_error {
public:
    enum Kind { BadInput, Usage };
    HostError(Kind k, const std::string& message) : std::runtime_error(message), kind(k) {}
    Kind kind;
};

}  // namespace kvhost
