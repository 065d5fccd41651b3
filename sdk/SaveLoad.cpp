/*
 * Implements the in-memory chunk streams. MemorySave reserves a zeroed header when a chunk begins
 * and patches in its length when the chunk ends, keeping a stack of header offsets so chunks can
 * nest. MemoryLoad walks the same framing with a stack of open chunks, and each chunk's end offset
 * bounds every read. Closing a chunk moves the position to that end. The caller must pair each
 * Begin with an End, and each Open with a Close.
 */
#include "SaveLoad.h"

#include <algorithm>
#include <cstring>

namespace {

void PutLE(std::string& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetLE(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

void MemorySave::BeginChunk(USHORT id) {
    // The offset is pushed before the header is appended, so it points at the id; the length field
    // stays 0 until EndChunk.
    open_.push_back(bytes_.size());
    bytes_.append(kChunkHeaderSize, '\0');
    PutLE(bytes_, open_.back(), id, 2);
}

IOResult MemorySave::EndChunk() {
    if (open_.empty()) return IO_ERROR;
    const std::size_t header = open_.back();
    open_.pop_back();
    // The payload is everything appended since the header, nested headers included: one 4-byte
    // write plus an empty child chunk gives 4 + 6 = 10.
    const std::size_t length = bytes_.size() - header - kChunkHeaderSize;
    if (length > 0xFFFFFFFFu) return IO_ERROR;
    PutLE(bytes_, header + 2, length, 4);
    return IO_OK;
}

IOResult MemorySave::Write(const void* buf, ULONG bytes, ULONG* written) {
    std::size_t n = bytes;
    if (limited_) {
        // With a budget of 3, a 5-byte write appends 3 bytes, leaves the budget at 0 and answers
        // IO_ERROR; later writes append nothing.
        n = std::min(n, budget_);
        budget_ -= n;
    }
    if (n > 0) bytes_.append(static_cast<const char*>(buf), n);
    if (written) *written = static_cast<ULONG>(n);
    return n == bytes ? IO_OK : IO_ERROR;
}

MemoryLoad::MemoryLoad(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0) {}

USHORT MemoryLoad::PeekNextChunkID() {
    // A tail shorter than a full header before the level's end reads as no chunk, so the answer is
    // 0.
    if (LevelEnd() - pos_ < kChunkHeaderSize) return 0;
    return static_cast<USHORT>(GetLE(data_ + pos_, 2));
}

IOResult MemoryLoad::OpenChunk() {
    const std::size_t left = LevelEnd() - pos_;
    if (left == 0) return IO_END;
    if (left < kChunkHeaderSize) return IO_ERROR;
    const USHORT id = static_cast<USHORT>(GetLE(data_ + pos_, 2));
    const std::size_t declared = GetLE(data_ + pos_ + 2, 4);
    pos_ += kChunkHeaderSize;
    // A declared length longer than what remains is cut down: with 10 bytes left and 100 declared,
    // the chunk opens over 4 payload bytes.
    const std::size_t present = std::min(declared, left - kChunkHeaderSize);
    open_.push_back({id, pos_ + present, static_cast<ULONG>(present)});
    return IO_OK;
}

USHORT MemoryLoad::CurChunkID() { return open_.empty() ? 0 : open_.back().id; }

ULONG MemoryLoad::CurChunkLength() { return open_.empty() ? 0 : open_.back().length; }

IOResult MemoryLoad::Read(void* buf, ULONG bytes, ULONG* read) {
    // Reading is only meaningful inside a chunk.
    const std::size_t n = open_.empty() ? 0 : std::min<std::size_t>(bytes, open_.back().end - pos_);
    if (n > 0) std::memcpy(buf, data_ + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == bytes ? IO_OK : IO_ERROR;
}

IOResult MemoryLoad::CloseChunk() {
    if (open_.empty()) return IO_ERROR;
    pos_ = open_.back().end;
    open_.pop_back();
    return IO_OK;
}
