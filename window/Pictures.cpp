/*
 * Makes and caches GL textures of image-list images and GLFW cursors from cursor resources.
 * Textures are keyed by list and index. EndFrame frees every texture that ImageTexture has not
 * been asked for since the previous EndFrame, so it belongs once a frame, after drawing. Cursors,
 * including lookups that found nothing and are stored as null, stay until the destructor.
 */
#include "window/Pictures.h"

#include "sdk/Gdi.h"

namespace kvwindow {

std::vector<unsigned char> CursorRgba(const CursorResource& c) {
    const size_t n = static_cast<size_t>(c.width) * c.height;
    std::vector<unsigned char> rgba(n * 4, 0);
    // If either mask is shorter than width * height, the all-zero buffer is returned, which is
    // fully transparent.
    if (c.andMask.size() < n || c.xorMask.size() < n) return rgba;
    for (size_t i = 0; i < n; ++i) {
        const bool a = c.andMask[i] != 0, x = c.xorMask[i] != 0;
        if (a && !x) continue;  // transparent
        // AND 0 with XOR 1 gives opaque white. AND 0 with XOR 0, and AND 1 with XOR 1, give opaque
        // black.
        const unsigned char v = (!a && x) ? 255 : 0;
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

Pictures::~Pictures() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [key, cursor] : cursors_)
        if (cursor) glfwDestroyCursor(cursor);
}

GLuint Pictures::ImageTexture(HIMAGELIST list, int index, int* width, int* height) {
    const auto key = std::make_pair(list, index);
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> px = ImageList_GetPixels(list, index);
        // A missing image, an unknown icon size or a pixel count other than w * h returns 0.
        // Nothing is cached in that case, so the next call tries again.
        if (px.empty() || !ImageList_GetIconSize(list, &w, &h) || px.size() != static_cast<size_t>(w) * h) return 0;
        std::vector<unsigned char> rgba(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            // Each pixel is unpacked with alpha in bits 24–31, red in 16–23, green in 8–15 and
            // blue in 0–7, then stored in R, G, B, A byte order.
            rgba[i * 4 + 0] = (px[i] >> 16) & 0xFF;
            rgba[i * 4 + 1] = (px[i] >> 8) & 0xFF;
            rgba[i * 4 + 2] = px[i] & 0xFF;
            rgba[i * 4 + 3] = (px[i] >> 24) & 0xFF;
        }
        Texture t{0, w, h};
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // One texel a pixel, never blurred: tool-bar images are drawn at their own size.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Rows of rgba are tightly packed, so any width uploads without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        it = textures_.emplace(key, t).first;
    }
    used_.insert(key);
    *width = it->second.w;
    *height = it->second.h;
    return it->second.id;
}

void Pictures::EndFrame() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (used_.count(it->first)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
    }
    used_.clear();
}

GLFWcursor* Pictures::Cursor(HINSTANCE module, int resourceId) {
    // A resource id of zero or less returns null, the default arrow, and caches nothing.
    if (resourceId <= 0) return nullptr;
    const auto key = std::make_pair(module, resourceId);
    if (auto it = cursors_.find(key); it != cursors_.end()) return it->second;
    GLFWcursor* cursor = nullptr;
    if (const CursorResource* res = FindCursorResource(module, resourceId)) {
        std::vector<unsigned char> rgba = CursorRgba(*res);
        GLFWimage image{res->width, res->height, rgba.data()};
        cursor = glfwCreateCursor(&image, res->hotX, res->hotY);
    }
    // Null is cached too, so a resource that cannot be found or made is not looked up again every
    // frame.
    cursors_[key] = cursor;
    return cursor;
}

}  // namespace kvwindow
