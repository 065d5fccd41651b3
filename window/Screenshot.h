// The window's picture: the framebuffer read back and written as a PNG file atomically.
#pragma once
#include "host/AtomicWrite.h"

#include <string>

namespace kvwindow {

// Reads the current framebuffer (width x height pixels) and writes it to path through guard.
// Throws MeshFileError naming the file when it cannot be written, or what the guard throws.
void WriteFramebufferPng(const std::string& path, int width, int height, kvhost::OutputGuard guard);

}  // namespace kvwindow
