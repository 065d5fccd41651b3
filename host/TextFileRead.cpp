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

// Bytes a text file may not hold: NUL and the control bytes other than TAB, LF, FF and CR.
constexpr bool IsNonTextByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F;
}

// The first byte of [from, to) that no text file holds, or to. Whole blocks are tested without a
// branch per byte (the compiler turns that into vector code), as nearly every block is clean.
std::size_t FirstNonText(const std::string& s, std::size_t from, std::size_t to) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    constexpr std::size_t kBlock = 64;
    for (; from + kBlock <= to; from += kBlock) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            const unsigned char c = p[from + i];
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
    return static_cast<int>(std::min<long long>(line, std::numeric_limits<int>::max()));
}

std::string Hex2(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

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

std::string ReadTextFile(const std::string& path, std::size_t maxBytes, FileStamp* stamp) {
    if (stamp) *stamp = FileStamp();
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw MeshFileError(path, 0, "cannot read the file: it is a folder");
    FileDescriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) throw MeshFileError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    std::string content;
    // A regular file's size is known: the text is read into place without growing step by step.
    struct stat st {};
    const bool statted = ::fstat(file.fd, &st) == 0;
    if (statted && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes) + kChunk);
    for (bool more = true; more;) {
        const std::size_t from = content.size();
        content.resize(from + kChunk);
        std::size_t n = 0;
        while (n < kChunk) {
            const ssize_t got = ::read(file.fd, content.data() + from + n, kChunk - n);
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
        if (n > maxBytes - std::min(maxBytes, from))
            throw MeshFileError(path, 0, "the file is too large (more than " + std::to_string(maxBytes) +
                                             " bytes, the most an OBJ file may have here)");
        const std::size_t bad = FirstNonText(content, from, content.size());
        if (bad < content.size()) {
            const unsigned char c = static_cast<unsigned char>(content[bad]);
            throw MeshFileError(path, LineAt(content, bad), "not an OBJ text file (it holds the byte " + Hex2(c) + ")");
        }
    }
    if (stamp && statted) {
        struct stat after {};
        const FileStamp before = StampOf(st);
        if (::fstat(file.fd, &after) == 0 && before.valid && StampOf(after) == before && before.size == content.size())
            *stamp = before;
    }
    return content;
}

}  // namespace kvhost
