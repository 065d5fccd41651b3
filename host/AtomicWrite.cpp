#include "host/AtomicWrite.h"

#include "host/ObjFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvhost {

namespace {

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// Creates a new file beside path with a name no other writer uses; answers its descriptor.
int CreateTemporary(const std::string& path, std::string* tmpPath) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    int lastErr = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 warns wrongly about overlap on the chained form at -O3.
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter++);
        name += '-';
        name += std::to_string(rd() & 0xFFFFF);
        *tmpPath = (dir / name).string();
        const int fd = ::open(tmpPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        lastErr = errno;
        if (lastErr != EEXIST) break;
    }
    throw MeshFileError(path, 0, ErrnoText("cannot create a temporary file beside it", lastErr));
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& contents) {
    std::string tmp;
    const int fd = CreateTemporary(path, &tmp);
    auto fail = [&](const std::string& reason, bool open) {
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        throw MeshFileError(path, 0, reason);
    };
    // An existing file keeps its permission bits; a new one gets the usual 0666 less the umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & 07777) != 0)
        fail(ErrnoText("cannot set the permissions of the temporary file", errno), true);
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(ErrnoText("cannot write", errno), true);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) fail(ErrnoText("cannot flush", errno), true);
    if (::close(fd) != 0) fail(ErrnoText("cannot close", errno), false);
    if (::rename(tmp.c_str(), path.c_str()) != 0) fail(ErrnoText("cannot replace the file", errno), false);
}

}  // namespace kvhost
