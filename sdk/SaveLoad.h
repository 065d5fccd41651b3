// Chunked save and load: the streams a host hands to ReferenceMaker::Save and ::Load, and the
// in-memory implementations the stand-alone host and the tests use.
//
// A chunk is framed as a 16-bit id, then the 32-bit length of its payload, both little-endian, then
// the payload. Chunks may nest inside a payload; a stream is a sequence of chunks.
#pragma once
#include "Animatable.h"
#include "WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t kChunkHeaderSize = 6;

class ISave {
public:
    virtual ~ISave() = default;
    // Starts a chunk inside the one open now (or at the top level).
    virtual void BeginChunk(USHORT id) = 0;
    // Ends the innermost chunk, writing its payload length. IO_ERROR when no chunk is open.
    virtual IOResult EndChunk() = 0;
    // Appends bytes to the innermost chunk's payload. *written (when given) is the number of bytes
    // that went out; IO_ERROR when that is fewer than asked.
    virtual IOResult Write(const void* buf, ULONG bytes, ULONG* written) = 0;
};

class ILoad {
public:
    virtual ~ILoad() = default;
    // Id of the chunk that OpenChunk would open next, or 0 when there is none.
    virtual USHORT PeekNextChunkID() = 0;
    // Opens the next chunk: IO_OK, IO_END when there is none left at this level, IO_ERROR when
    // the bytes left are too few for a chunk header.
    virtual IOResult OpenChunk() = 0;
    // Id and payload length of the innermost open chunk (0 when none is open).
    virtual USHORT CurChunkID() = 0;
    virtual ULONG CurChunkLength() = 0;
    // Reads from the innermost open chunk, never past its end. *read (when given) is the number of
    // bytes copied; IO_ERROR when that is fewer than asked.
    virtual IOResult Read(void* buf, ULONG bytes, ULONG* read) = 0;
    // Closes the innermost chunk, skipping what was not read. IO_ERROR when no chunk is open.
    virtual IOResult CloseChunk() = 0;
};

// Saves into a byte buffer. FailWritesAfter makes it behave like a full disk, for tests.
class MemorySave : public ISave {
public:
    void BeginChunk(USHORT id) override;
    IOResult EndChunk() override;
    IOResult Write(const void* buf, ULONG bytes, ULONG* written) override;

    // Writes stop after this many more payload bytes (the write that crosses it is cut short).
    void FailWritesAfter(std::size_t bytes) { budget_ = bytes; limited_ = true; }
    // The bytes so far; chunks still open have a zero length field.
    const std::string& Bytes() const { return bytes_; }
    // Whether every chunk begun has been ended.
    bool Balanced() const { return open_.empty(); }

private:
    std::string bytes_;
    std::vector<std::size_t> open_;  // offsets of the headers of the open chunks
    std::size_t budget_ = 0;
    bool limited_ = false;
};

// Loads from a byte buffer that the caller keeps alive. A chunk whose length runs past the bytes
// that hold it (past the end of the buffer or of the enclosing chunk) is opened over the bytes
// that are there, so a reader finds the shortfall through its reads.
class MemoryLoad : public ILoad {
public:
    MemoryLoad(const void* data, std::size_t size);
    explicit MemoryLoad(const std::string& bytes) : MemoryLoad(bytes.data(), bytes.size()) {}

    USHORT PeekNextChunkID() override;
    IOResult OpenChunk() override;
    USHORT CurChunkID() override;
    ULONG CurChunkLength() override;
    IOResult Read(void* buf, ULONG bytes, ULONG* read) override;
    IOResult CloseChunk() override;

    // Bytes of the stream consumed so far (headers, payloads read and chunks skipped).
    std::size_t Position() const { return pos_; }

private:
    struct Open {
        USHORT id;
        std::size_t end;  // one past the last payload byte that is present
        ULONG length;     // payload bytes present
    };
    std::size_t LevelEnd() const { return open_.empty() ? size_ : open_.back().end; }
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::vector<Open> open_;
};
