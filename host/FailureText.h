// What a user is told of a failure: the host's own messages as they are, and for an exception a
// library threw a plain description instead of the library's wording.
#pragma once

#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kvhost {

// Whether e carries one of the host's own messages: they travel as runtime errors, while a system
// or file-system error carries the library's wording.
inline bool IsHostMessage(const std::exception& e) {
    return dynamic_cast<const std::runtime_error*>(&e) && !dynamic_cast<const std::system_error*>(&e);
}

// e's message when it is the host's own; else what failed in plain words: "PATH: REASON" for a
// file-system error, the system's reason, "out of memory", or that an internal error stopped it.
inline std::string FailureText(const std::exception& e) {
    if (IsHostMessage(e)) return e.what();
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        return fs->path1().string() + ": " + fs->code().message();
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) return sys->code().message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
    return "an internal error stopped it";
}

}  // namespace kvhost
