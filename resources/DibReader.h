// Device-independent bitmaps as BMP and CUR files store them: the info header, the palette and the
// pixel rows (uncompressed, 1, 8 or 24 bits a pixel, rows padded to four bytes).
#pragma once
#include "resources/ByteView.h"

#include "sdk/WinTypes.h"

#include <string>
#include <vector>

struct DibHeader {
    int width = 0;
    int height = 0;  // rows the header declares (a cursor's counts its mask too)
    bool topDown = false;
    int bitsPerPixel = 0;
    std::vector<DWORD> palette;  // 0x00RRGGBB
    std::size_t end = 0;         // offset just past the header and the palette
};

// Reads the header and palette at offset. On failure answers false and says why in error.
bool ReadDibHeader(const ByteView& bytes, std::size_t offset, DibHeader& out, std::string& error);

// Bytes a stored row takes.
std::size_t DibStride(int width, int bitsPerPixel);

// Unpacks rows rows of the header's width and depth stored at offset into out, top row first:
// one byte a pixel (the palette index) for 1 and 8 bits, three (blue, green, red) for 24.
// Fails when the rows run past the data or an index lies outside the palette.
bool ReadDibRows(const ByteView& bytes, std::size_t offset, const DibHeader& header, int rows,
                 std::vector<BYTE>& out, std::string& error);

// True when a palette colour is nearer white than black.
bool IsLight(DWORD rgb);
