// Reading a whole text file for a line-based reader: checked as it is read, so that a file that is
// no text (an image, a scene file, an endless stream of zero bytes) is refused at its first bad byte.
// A regular file can also be read by a thread of its own while the reader works through its lines.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct stat;

namespace kvhost {

// Bytes a text file may not hold: NUL and the control bytes other than TAB, LF, FF and CR.
constexpr bool IsNonTextByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F;
}

// A byte as messages show it: 0x00 to 0xFF.
std::string ByteHex(unsigned char c);

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor();
};

// Reads up to `ask` more bytes of fd onto the end of buf, again when a signal interrupts the read.
// Answers what read(2) answers: the count added, 0 at the end, -1 on an error (errno kept).
long ReadAppend(int fd, std::string& buf, std::size_t ask);

// What tells whether a file was written to: its device, inode, size and the times of its last
// change (the change time cannot be set back by a user). Equal stamps of a regular file taken at
// two moments mean that nothing was written to it in between (short of a write that keeps its
// size within one tick of the file system's clock).
struct FileStamp {
    bool valid = false;  // taken from a regular file
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what st describes (valid only for a regular file).
FileStamp StampOf(const struct stat& st);

// Which file a path or descriptor led to, by device and inode: a regular file or a FIFO (a pipe
// too); other kinds (devices, folders) are None.
struct FileId {
    enum Kind : unsigned char { None, Regular, Fifo };
    Kind kind = None;
    unsigned long long dev = 0, ino = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of what st describes.
FileId IdOf(const struct stat& st);

// The whole file, or a MeshFileError naming path: it cannot be opened or read, it is larger than
// maxBytes, or it holds a NUL or a control byte other than TAB, LF, FF and CR (the error then
// names the line of that byte; lines end at LF, CR LF or CR). The file is read and checked 1 MiB
// at a time.
// With stamp, it receives the file's stamp when the file is a regular one that did not change while
// it was read; else an invalid stamp. With id, the file as it was opened. A regular file larger
// than maxBytes is refused before any of it is read. Messages call it an OBJ file.
std::string ReadTextFile(const std::string& path, std::size_t maxBytes, FileStamp* stamp = nullptr,
                         FileId* id = nullptr);

// ReadTextFile on fd, open for reading (it stays open), read from where it stands; messages name
// path and call it a `kind` file ("OBJ", "MTL").
std::string ReadTextDescriptor(int fd, const std::string& path, std::size_t maxBytes, const char* kind,
                               FileStamp* stamp = nullptr);

// A regular file read into one block by a thread of its own, so that the caller can work through
// the bytes already read while the rest arrives. Each piece is checked as ReadTextFile checks it
// before it is handed on; a piece that fails ends the reading, and Finish reports why.
class TextFileStream {
public:
    // Starts reading path; null when it is not a regular file of 1 to maxBytes bytes (or cannot be
    // opened): ReadTextFile then reads it and says what is wrong.
    static std::unique_ptr<TextFileStream> Open(const std::string& path, std::size_t maxBytes);
    ~TextFileStream();
    TextFileStream(const TextFileStream&) = delete;
    TextFileStream& operator=(const TextFileStream&) = delete;

    // Waits until more than `have` bytes are there or the reading has ended, and answers how many
    // bytes are there (at most `have` only once the reading has ended).
    std::size_t WaitBeyond(std::size_t have);
    // The bytes read so far (WaitBeyond says how many).
    const char* Data() const { return block_.get(); }
    // Waits for the end of the reading. Throws MeshFileError as ReadTextFile would for the bytes
    // read; answers false when the file's size changed while it was read (read it again with
    // ReadTextFile).
    bool Finish();
    // After a successful Finish: the block, its size and the file's stamp.
    std::unique_ptr<char[]> TakeBlock() { return std::move(block_); }
    std::size_t Size() const { return size_; }
    const FileStamp& Stamp() const { return stamp_; }
    // The file as it was opened.
    FileId Id() const { return {FileId::Regular, opened_.dev, opened_.ino}; }

private:
    TextFileStream() = default;
    void Run();

    std::string path_;
    int fd_ = -1;
    std::unique_ptr<char[]> block_;
    std::size_t capacity_ = 0;  // the file's size when it was opened
    FileStamp opened_, stamp_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t size_ = 0;  // bytes read and checked (guarded by mutex_)
    bool ended_ = false;    // guarded by mutex_
    std::atomic<bool> stop_{false};  // set by a destructor that comes before Finish
    // What ended the reading early, found by the thread and read after it is joined.
    bool changed_ = false, readFailed_ = false;
    std::size_t badByte_ = 0;
    bool hasBadByte_ = false;
};

}  // namespace kvhost
