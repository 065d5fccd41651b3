// Reading BMP files into bitmap resources.
#include "resources/DibReader.h"
#include "resources/PictureFiles.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

bool ReadBmpFile(const unsigned char* data, std::size_t size, BitmapResource& out, std::string& error) {
    const ByteView bytes{data, size};
    if (!bytes.Has(0, kFileHeaderSize) || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file (no \"BM\" header)";
        return false;
    }
    DibHeader header;
    if (!ReadDibHeader(bytes, kFileHeaderSize, header, error)) return false;
    // Bytes 10 to 13 of the 14-byte file header hold the offset of the pixel rows.
    const std::size_t pixels = bytes.U32(10);
    // The rows must start at or after the end of the info header and palette.
    if (pixels < header.end) {
        error = "BMP pixel offset " + std::to_string(pixels) + " lies inside the header";
        return false;
    }
    std::vector<BYTE> rows;
    // Every declared row is read, top row first.
    if (!ReadDibRows(bytes, pixels, header, header.height, rows, error)) return false;
    out.width = header.width;
    out.height = header.height;
    out.bitsPerPixel = header.bitsPerPixel;
    out.palette.clear();
    // Only 1-bit bitmaps are reduced to dark and light values, so their palette is dropped. 24-bit
    // bitmaps never carry one.
    if (header.bitsPerPixel == 1)
        for (BYTE& p : rows) p = IsLight(header.palette[p]) ? 1 : 0;
    else if (header.bitsPerPixel == 8)
        out.palette = header.palette;
    out.bits = std::move(rows);
    return true;
}
