// What the window shows of a failure: the host's own messages as they are, and for anything a
// library threw a plain description instead of the library's wording.
#pragma once

#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kvwindow {

inline std::string ErrorText(const std::exception& e) {
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        return fs->path1().string() + ": " + fs->code().message();
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) return sys->code().message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
    // The host's messages (file, script and usage errors) travel as runtime errors.
    if (dynamic_cast<const std::runtime_error*>(&e)) return e.what();
    return "the command stopped on an internal error";
}

}  // namespace kvwindow
