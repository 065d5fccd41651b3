// Reading the info header, palette and pixel rows of device-independent bitmaps.
#include "resources/DibReader.h"

namespace {

// The size of the smallest accepted info header. Larger headers are accepted, and their extra
// fields are skipped because the palette is read from offset plus the declared size.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr int kMaxSide = 4096;  // far above any picture the module carries

}  // namespace

// Rows are padded to whole 32-bit words. For example, 10 pixels at 24 bits need 240 bits, which
// rounds up to 256 bits, or 32 bytes.
std::size_t DibStride(int width, int bitsPerPixel) {
    return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// The channel sum is compared with 384, so 0x808080 counts as light and 0x7F7F7F as dark.
bool IsLight(DWORD rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r + g + b >= 3 * 128;
}

bool ReadDibHeader(const ByteView& bytes, std::size_t offset, DibHeader& out, std::string& error) {
    if (!bytes.Has(offset, kInfoHeaderSize)) {
        error = "bitmap header cut short";
        return false;
    }
    // All these fields lie within the 40 bytes just checked, so reading them before the declared
    // size is checked is in bounds.
    const std::uint32_t headerSize = bytes.U32(offset);
    const std::int32_t width = bytes.I32(offset + 4), height = bytes.I32(offset + 8);
    const int planes = bytes.U16(offset + 12), bpp = bytes.U16(offset + 14);
    const std::uint32_t compression = bytes.U32(offset + 16), colours = bytes.U32(offset + 32);
    if (headerSize < kInfoHeaderSize || !bytes.Has(offset, headerSize)) {
        error = "bitmap header size " + std::to_string(headerSize) + " is not supported";
        return false;
    }
    // A negative height marks top-down storage; its magnitude is bounded like the width.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) {
        error = "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
        return false;
    }
    if (planes != 1 || (bpp != 1 && bpp != 8 && bpp != 24) || compression != 0) {
        error = "only uncompressed bitmaps of 1, 8 or 24 bits a pixel are supported (got " + std::to_string(bpp) +
                " bits, compression " + std::to_string(compression) + ")";
        return false;
    }
    // A 24-bit bitmap may declare up to 256 palette entries even though none are kept.
    const std::uint32_t maxColours = bpp == 24 ? 256u : (1u << bpp);
    if (colours > maxColours) {
        error = "bitmap palette of " + std::to_string(colours) + " entries is too large";
        return false;
    }
    // A count of zero means the full palette for 1 and 8 bits (2 or 256 entries) and none for 24
    // bits.
    const std::uint32_t entries = colours ? colours : (bpp == 24 ? 0u : maxColours);
    const std::size_t paletteAt = offset + headerSize;
    if (!bytes.Has(paletteAt, std::size_t{4} * entries)) {
        error = "bitmap palette cut short";
        return false;
    }
    out.width = width;
    out.height = height < 0 ? -height : height;
    out.topDown = height < 0;
    out.bitsPerPixel = bpp;
    out.palette.clear();
    // A 24-bit bitmap may carry a palette as a display hint; it is skipped, not kept.
    if (bpp != 24)
        for (std::uint32_t i = 0; i < entries; ++i) out.palette.push_back(bytes.U32(paletteAt + 4 * i) & 0xFFFFFF);
    // BmpFile checks its pixel offset against this value; CurFile starts the picture rows here.
    out.end = paletteAt + std::size_t{4} * entries;
    return true;
}

bool ReadDibRows(const ByteView& bytes, std::size_t offset, const DibHeader& header, int rows,
                 std::vector<BYTE>& out, std::string& error) {
    const std::size_t stride = DibStride(header.width, header.bitsPerPixel);
    // rows may be fewer than the declared height, which lets a cursor read each half separately.
    if (rows < 0 || rows > header.height || !bytes.Has(offset, stride * static_cast<std::size_t>(rows))) {
        error = "bitmap pixels cut short";
        return false;
    }
    const int w = header.width;
    const int perPixel = header.bitsPerPixel == 24 ? 3 : 1;
    out.assign(static_cast<std::size_t>(w) * rows * perPixel, 0);
    for (int y = 0; y < rows; ++y) {
        // Bottom-up storage is flipped so that output row 0 is always the top row.
        const int stored = header.topDown ? y : rows - 1 - y;
        const unsigned char* src = bytes.data + offset + stride * stored;
        BYTE* dst = out.data() + static_cast<std::size_t>(y) * w * perPixel;
        for (int x = 0; x < w; ++x) {
            switch (header.bitsPerPixel) {
            // The leftmost pixel is in the byte's highest bit.
            case 1: dst[x] = (src[x / 8] >> (7 - x % 8)) & 1; break;
            case 8: dst[x] = src[x]; break;
            default:
                for (int k = 0; k < 3; ++k) dst[3 * x + k] = src[3 * x + k];
            }
            // Only index pixels are checked. A 1-bit pixel never fails against a two-entry
            // palette, but an 8-bit one can when the palette declares fewer than 256 colours.
            if (perPixel == 1 && dst[x] >= header.palette.size()) {
                error = "bitmap pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                        std::to_string(dst[x]) + " beyond the palette";
                return false;
            }
        }
    }
    return true;
}
