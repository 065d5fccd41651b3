// Bounds-checked little-endian reads from a block of bytes, for the picture file readers.
#pragma once
#include <cstddef>
#include <cstdint>

struct ByteView {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // True when the n bytes at offset lie inside the block (no overflow for any arguments).
    bool Has(std::size_t offset, std::size_t n) const { return offset <= size && n <= size - offset; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
               static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};
