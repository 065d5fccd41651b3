/*
 * Reads a whole file in 1 MiB chunks and checks each chunk for non-text bytes as it arrives, so
 * that a bad file is refused at its first bad chunk; the error names the line of the bad byte.
 * ReadTextFile opens the path and hands the descriptor to ReadTextDescriptor. That function keeps
 * a stamp only when fstat before and after the read agree and the byte count equals the size first
 * seen. TextFileStream reads a regular file of known size into one block on its own thread and
 * publishes the checked byte count under mutex_, so WaitBeyond callers only ever see checked
 * bytes. Finish joins the thread and turns the flags it left into an error or a false answer.
 */
#include "host/TextFileRead.h"

#include "host/ObjFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

// The first byte of [from, to) that no text file holds, or to. Whole blocks are tested without a
// branch per byte (the compiler turns that into vector code), as nearly every block is clean.
std::size_t FirstNonText(const char* s, std::size_t from, std::size_t to) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    constexpr std::size_t kBlock = 64;
    // Any nonzero `any` stops the block loop at that block's start, and the byte loop below finds
    // the exact offset; e.g. from 0, to 150: blocks 0–63 and 64–127 are clean, then 128–149 are
    // tested one by one.
    for (; from + kBlock <= to; from += kBlock) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            const unsigned char c = p[from + i];
            // This is the same test as IsNonTextByte, built from 0/1 values with & and | so that
            // there is no branch per byte.
            any |= static_cast<unsigned char>(((c < 0x20) & (c != '\t') & (c != '\n') & (c != '\f') & (c != '\r')) |
                                              (c == 0x7F));
        }
        if (any) break;
    }
    for (; from < to; ++from)
        if (IsNonTextByte(p[from])) return from;
    return to;
}

// The 1-based line that byte offset `at` of content lies on (lines end at LF, CR LF or CR).
int LineAt(std::string_view content, std::size_t at) {
    long long line = 1;
    for (std::size_t i = 0; i < at && i < content.size(); ++i)
        if (content[i] == '\n' || (content[i] == '\r' && (i + 1 >= content.size() || content[i + 1] != '\n'))) ++line;
    // Clamped so that a file with more lines than int holds still yields a valid line number.
    return static_cast<int>(std::min<long long>(line, std::numeric_limits<int>::max()));
}

MeshFileError NotText(const std::string& path, std::string_view content, std::size_t bad, const char* kind = "OBJ") {
    const unsigned char c = static_cast<unsigned char>(content[bad]);
    return MeshFileError(path, LineAt(content, bad),
                         std::string("not an ") + kind + " text file (it holds the byte " + ByteHex(c) + ")");
}

MeshFileError TooLarge(const std::string& path, std::size_t maxBytes, const char* kind) {
    return MeshFileError(path, 0, "the file is too large (more than " + std::to_string(maxBytes) + " bytes, the most an " +
                                      kind + " file may have here)");
}

constexpr std::size_t kChunk = std::size_t(1) << 20;

}  // namespace

std::string ByteHex(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    // The high nibble comes first: 10 gives "0x0A".
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

FileDescriptor::~FileDescriptor() {
    if (fd >= 0) ::close(fd);
}

long ReadAppend(int fd, std::string& buf, std::size_t ask) {
    const std::size_t from = buf.size();
    buf.resize(from + ask);
    ssize_t got = 0;
    // The read is retried on EINTR; on failure got is -1 and the buffer is trimmed back to `from`.
    do got = ::read(fd, buf.data() + from, ask);
    while (got < 0 && errno == EINTR);
    // errno is saved across the resize so that the caller sees the read's own error.
    const int error = errno;
    buf.resize(from + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    errno = error;
    return static_cast<long>(got);
}

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.valid = S_ISREG(st.st_mode);
    s.dev = static_cast<unsigned long long>(st.st_dev);
    s.ino = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = st.st_ctim.tv_nsec;
    return s;
}

FileId IdOf(const struct stat& st) {
    FileId id;
    id.kind = S_ISREG(st.st_mode) ? FileId::Regular : S_ISFIFO(st.st_mode) ? FileId::Fifo : FileId::None;
    id.dev = static_cast<unsigned long long>(st.st_dev);
    id.ino = static_cast<unsigned long long>(st.st_ino);
    return id;
}

std::string ReadTextFile(const std::string& path, std::size_t maxBytes, FileStamp* stamp, FileId* id) {
    if (stamp) *stamp = FileStamp();
    if (id) *id = FileId();
    std::error_code ec;
    // With ec, a failing status check counts as not a folder, and the open below reports the
    // problem.
    if (fs::is_directory(path, ec)) throw MeshFileError(path, 0, "cannot read the file: it is a folder");
    FileDescriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) throw MeshFileError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
    struct stat st {};
    // id stays None when fstat fails.
    if (id && ::fstat(file.fd, &st) == 0) *id = IdOf(st);
    return ReadTextDescriptor(file.fd, path, maxBytes, "OBJ", stamp);
}

std::string ReadTextDescriptor(int fd, const std::string& path, std::size_t maxBytes, const char* kind,
                               FileStamp* stamp) {
    if (stamp) *stamp = FileStamp();
    std::string content;
    // A regular file's size is known: one too large is refused unread (it may be sparse), and the
    // text is read into place without growing step by step.
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    // A non-regular file has no known size and is limited chunk by chunk below instead.
    if (statted && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw TooLarge(path, maxBytes, kind);
    if (statted && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes) + kChunk);
    for (bool more = true; more;) {
        const std::size_t from = content.size();
        content.resize(from + kChunk);
        std::size_t n = 0;
        // The loop fills the chunk unless the end comes first, so short reads from a pipe do not
        // make small chunks.
        while (n < kChunk) {
            const ssize_t got = ::read(fd, content.data() + from + n, kChunk - n);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                content.resize(from + n);
                throw MeshFileError(path, 0, "cannot read the file");
            }
            if (got == 0) {
                more = false;
                break;
            }
            n += static_cast<std::size_t>(got);
        }
        content.resize(from + n);
        if (n == 0) break;
        // This is from + n > maxBytes written so that it cannot wrap; e.g. maxBytes 10, from 8, n
        // 3: 3 > 2 is refused.
        if (n > maxBytes - std::min(maxBytes, from)) throw TooLarge(path, maxBytes, kind);
        // Only the new chunk is scanned; the earlier bytes were already checked.
        const std::size_t bad = FirstNonText(content.data(), from, content.size());
        if (bad < content.size()) {
            throw NotText(path, content, bad, kind);
        }
    }
    if (stamp && statted) {
        struct stat after {};
        const FileStamp before = StampOf(st);
        // A file written during the read, or one whose byte count differs from its first size,
        // leaves the stamp invalid.
        if (::fstat(fd, &after) == 0 && before.valid && StampOf(after) == before && before.size == content.size())
            *stamp = before;
    }
    return content;
}

std::unique_ptr<TextFileStream> TextFileStream::Open(const std::string& path, std::size_t maxBytes) {
    std::unique_ptr<TextFileStream> s(new TextFileStream());
    s->path_ = path;
    s->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // On refusal s is destroyed: its destructor closes fd_, and no thread has been started.
    if (s->fd_ < 0 || ::fstat(s->fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::size_t>(st.st_size) > maxBytes)
        return nullptr;
    s->opened_ = StampOf(st);
    s->capacity_ = static_cast<std::size_t>(st.st_size);
    // The block is exactly the size at opening; Run never writes past capacity_.
    s->block_.reset(new char[s->capacity_]);
    // The destructor joins the thread before any member goes, so raw outlives the thread.
    s->thread_ = std::thread([raw = s.get()] { raw->Run(); });
    return s;
}

TextFileStream::~TextFileStream() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void TextFileStream::Run() {
    std::size_t done = 0;
    // stop_ lets a destructor that runs before Finish end the reading early.
    while (done < capacity_ && !stop_) {
        const ssize_t got = ::read(fd_, block_.get() + done, std::min(kChunk, capacity_ - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readFailed_ = true;
        if (got == 0) changed_ = true;  // it shrank
        if (got <= 0) break;
        const std::size_t to = done + static_cast<std::size_t>(got);
        // The check comes before size_ is published, so a waiter never sees a bad byte or anything
        // past it.
        const std::size_t bad = FirstNonText(block_.get(), done, to);
        if (bad < to) {
            badByte_ = bad;
            hasBadByte_ = true;
            break;
        }
        done = to;
        const std::lock_guard<std::mutex> lock(mutex_);
        size_ = done;
        arrived_.notify_all();
    }
    if (done == capacity_) {
        // Anything past the size the file had when it was opened means that it grew.
        char more = 0;
        ssize_t got = 0;
        do got = ::read(fd_, &more, 1);
        while (got < 0 && errno == EINTR);
        changed_ = got != 0;
        struct stat st {};
        if (!changed_ && ::fstat(fd_, &st) == 0 && StampOf(st) == opened_) stamp_ = opened_;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // ended_ wakes waiters also when the reading stopped early, so WaitBeyond cannot block
    // forever.
    ended_ = true;
    arrived_.notify_all();
}

std::size_t TextFileStream::WaitBeyond(std::size_t have) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate guards against spurious wake-ups and catches a notify that came before the
    // wait.
    arrived_.wait(lock, [&] { return size_ > have || ended_; });
    return size_;
}

bool TextFileStream::Finish() {
    // Joining makes the thread's unguarded flags visible here.
    if (thread_.joinable()) thread_.join();
    if (readFailed_) throw MeshFileError(path_, 0, "cannot read the file");
    // The view ends just past the bad byte, which is enough for LineAt to count the lines up to
    // it.
    if (hasBadByte_) throw NotText(path_, std::string_view(block_.get(), badByte_ + 1), badByte_);
    return !changed_;
}

}  // namespace kvhost
