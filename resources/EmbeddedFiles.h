// The image files of resources/images/, compiled into the module at build time (see Images.cmake).
#pragma once
#include <cstddef>
#include <string_view>

struct EmbeddedFile {
    const char* name;  // file name without folder, e.g. "cursor_pick.cur"
    const unsigned char* data;
    std::size_t size;
};

// The embedded file of that name; null when there is none.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);
