// Reading CUR files into cursor resources.
#include "resources/DibReader.h"
#include "resources/PictureFiles.h"

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr int kCursorType = 2;

}  // namespace

bool ReadCurFile(const unsigned char* data, std::size_t size, CursorResource& out, std::string& error) {
    const ByteView bytes{data, size};
    // The directory holds a reserved zero, type 2 and a non-zero image count. Only the first
    // 16-byte entry, right after it at offset 6, is read.
    if (!bytes.Has(0, kDirectorySize + kEntrySize) || bytes.U16(0) != 0 || bytes.U16(2) != kCursorType ||
        bytes.U16(4) == 0) {
        error = "not a CUR file (no cursor directory)";
        return false;
    }
    const std::size_t entry = kDirectorySize;
    // Bytes 4 and 6 of the entry hold the hot spot.
    const int hotX = bytes.U16(entry + 4), hotY = bytes.U16(entry + 6);
    // Bytes 8 and 12 hold the image's byte length and its offset from the start of the file.
    const std::size_t length = bytes.U32(entry + 8), offset = bytes.U32(entry + 12);
    if (!bytes.Has(offset, length)) {
        error = "cursor image at " + std::to_string(offset) + " runs past the end of the file";
        return false;
    }
    // The image alone: nothing it declares may reach beyond its own bytes.
    const ByteView image{data + offset, length};
    DibHeader header;
    if (!ReadDibHeader(image, 0, header, error)) return false;
    // A cursor's declared height covers both the picture and the mask below it, so it must be
    // even.
    if (header.bitsPerPixel != 1 || header.height % 2 != 0 || header.topDown) {
        error = "cursor image is not a two-colour picture with its mask";
        return false;
    }
    // A 32×64 header, for example, gives two planes of 32 rows each.
    const int height = header.height / 2;
    if (hotX >= header.width || hotY >= height) {
        error = "cursor hot spot (" + std::to_string(hotX) + ", " + std::to_string(hotY) + ") lies outside the picture";
        return false;
    }
    DibHeader plane = header;
    plane.height = height;
    std::vector<BYTE> picture, mask;
    if (!ReadDibRows(image, header.end, plane, height, picture, error)) return false;
    // The mask's bits are not palette indices.
    plane.palette.assign(2, 0);
    // The mask rows follow the picture rows. For a 32-pixel width each 1-bit row takes 4 bytes, so
    // the mask starts 4·32 = 128 bytes after the palette.
    const std::size_t maskAt = header.end + DibStride(header.width, 1) * height;
    if (!ReadDibRows(image, maskAt, plane, height, mask, error)) return false;
    // ReadDibRows has already checked each index against this palette, so the lookup stays in
    // range.
    for (BYTE& p : picture) p = IsLight(header.palette[p]) ? 1 : 0;
    out.width = header.width;
    out.height = height;
    out.hotX = hotX;
    out.hotY = hotY;
    out.andMask = std::move(mask);
    out.xorMask = std::move(picture);
    return true;
}
