// The window's picture: the framebuffer read back and written as a PNG file atomically.
#pragma once
#include <string>

namespace kvwindow {

// Reads the current framebuffer (width x height pixels) and writes it to path. Throws
// MeshFileError naming the file when it cannot be written.
void WriteFramebufferPng(const std::string& path, int width, int height);

}  // namespace kvwindow
