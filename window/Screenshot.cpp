/*
 * Reads the current framebuffer as RGB bytes and flips its rows to run top down. It encodes them
 * as a PNG in memory with stb_image_write, then passes the bytes and the guard to
 * WriteFileAtomically. An encoding failure throws MeshFileError naming the path before anything is
 * written.
 */
#include "window/Screenshot.h"

#include "host/AtomicWrite.h"
#include "host/ObjFile.h"
#include "window/GlFunctions.h"

#include <stb_image_write.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kvwindow {

void WriteFramebufferPng(const std::string& path, int width, int height, kvhost::OutputGuard guard) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // Pack alignment 1 makes each row exactly width * 3 bytes, which the row arithmetic below
    // assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run from the bottom; a PNG's from the top.
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> flipped(pixels.size());
    // GL row y goes to row height - 1 - y. For example, with height 3, row 0 becomes row 2 and row
    // 1 stays in place.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The stride passed is one packed row, width * 3 bytes.
    if (!stbi_write_png_to_func(append, &png, width, height, 3, flipped.data(), static_cast<int>(row)))
        throw kvhost::MeshFileError(path, 0, "cannot encode the picture");
    kvhost::WriteFileAtomically(path, png, std::move(guard));
}

}  // namespace kvwindow
