#include "host/AtomicWrite.h"

#include "host/ObjFile.h"
#include "host/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

[[noreturn]] void Fail(const std::string& path, const std::string& reason) { throw MeshFileError(path, 0, reason); }

// Creates a new file beside target with a name no other writer uses; answers its descriptor. The
// file is registered (*slot) so that a signal that ends the run removes it.
int CreateTemporary(const std::string& path, const std::string& target, std::string* tmpPath, int* slot) {
    static std::atomic<unsigned> counter{0};
    const fs::path t(target);
    const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
    // A long name is cut so that the temporary name still fits the folder's name limit.
    const std::string base = t.filename().string().substr(0, 100);
    std::random_device rd;
    int lastErr = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 warns wrongly about overlap on the chained form at -O3.
        std::string name = ".";
        name += base;
        name += ".tmp-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter++);
        name += '-';
        name += std::to_string(rd() & 0xFFFFF);
        *tmpPath = (dir / name).string();
        const int fd = CreateTemporaryFile(*tmpPath, slot);
        if (fd >= 0) return fd;
        lastErr = errno;
        if (lastErr != EEXIST) break;
    }
    Fail(path, ErrnoText("cannot create a temporary file beside it", lastErr));
}

// Writes all of contents to fd; false (errno set) on failure.
bool WriteAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Refuses to replace target, existing, when the user may not write it: the shell's `>` would not
// either (root may). Replacing goes through the folder, which would allow it otherwise.
void RefuseWriteProtected(const std::string& path, const std::string& target) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        Fail(path, "the file is write-protected; nothing was written");
}

// Whether the process may act on files it does not own as their owner could (CAP_FOWNER): it may
// then rename over another user's file in a folder with the sticky bit.
bool HoldsCapFowner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

std::string FolderOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Refuses to replace target, existing, when the system would not let the process rename over it,
// so that this shows before any output is put in place: another user's file in a folder with the
// sticky bit that is not the user's either (unless the process holds CAP_FOWNER), or a mount point.
void RefuseUnreplaceable(const std::string& path, const std::string& target) {
    struct stat file {}, folder {};
    if (::lstat(target.c_str(), &file) != 0 || ::stat(FolderOf(target).c_str(), &folder) != 0) return;
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && file.st_uid != user && folder.st_uid != user && !HoldsCapFowner())
        Fail(path, "the file belongs to another user in a folder with the sticky bit, so it cannot be replaced; "
                   "nothing was written");
    if (IsMountPoint(target))
        Fail(path, "the file is a mount point (another file is mounted on it), so it cannot be replaced; nothing "
                   "was written");
}

// "; a and b were already replaced", for the message of a rename that failed after others.
std::string AlreadyReplaced(const std::vector<std::string>& paths) {
    if (paths.empty()) return "";
    std::string text = "; ";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) text += i + 1 == paths.size() ? " and " : ", ";
        text += paths[i];
    }
    text += paths.size() == 1 ? " was" : " were";
    text += " already replaced";
    return text;
}

}  // namespace

bool IsMountPoint(const std::string& path) {
    struct statx file {}, folder {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) != 0 ||
        ::statx(AT_FDCWD, FolderOf(path).c_str(), 0, STATX_MNT_ID, &folder) != 0)
        return false;
    if (!(file.stx_mask & STATX_MNT_ID) || !(folder.stx_mask & STATX_MNT_ID)) return false;
    return file.stx_mnt_id != folder.stx_mnt_id;
}

std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0) return p;
        link.resize(static_cast<std::size_t>(n));
        const fs::path target(link);
        const fs::path from(p);
        p = (target.is_absolute() || !from.has_parent_path()) ? link : (from.parent_path() / target).string();
    }
    return p;
}

bool SameOutputFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if ((hasA && !S_ISREG(sa.st_mode)) || (hasB && !S_ISREG(sb.st_mode))) return false;
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(FollowLinks(a)), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(FollowLinks(b)), eb);
    return !ea && !eb && ca == cb;
}

OutputFiles::~OutputFiles() {
    for (const Pending& f : files_) {
        if (f.fd >= 0) ::close(f.fd);
        if (!f.tmp.empty()) ::unlink(f.tmp.c_str());
        ForgetTemporaryFile(f.slot);
    }
}

void OutputFiles::Add(const std::string& path, const std::function<void(const Sink&)>& produce, OutputGuard guard) {
    if (path.empty()) Fail(path, "no file name");
    Pending f;
    f.path = path;
    f.target = path;
    f.guard = std::move(guard);
    // The system follows the links (also those of /proc, such as /dev/stdout) to what exists.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) Fail(path, ErrnoText("cannot reach the file", errno));
    if (exists && S_ISDIR(st.st_mode)) Fail(path, "cannot write the file: it is a folder");
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or FIFO: checked before it is opened (opening a pipe the run reads could wait for
        // ever), and opened now so that a refusal comes before anything is written.
        if (f.guard.check) f.guard.check(path);
        files_.reserve(files_.size() + 1);
        f.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (f.fd < 0) Fail(path, ErrnoText("cannot open it for writing", errno));
        try {
            produce([&f](std::string_view piece) { f.contents.append(piece); });
        } catch (...) {
            ::close(f.fd);
            throw;
        }
        files_.push_back(std::move(f));
        return;
    }
    // The file replaced is the one the links lead to: an existing one by its real path, a new one
    // where a (dangling) link points.
    if (exists) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) Fail(path, ErrnoText("cannot reach the file", errno));
        f.target = real;
        std::free(real);
    } else {
        f.target = FollowLinks(path);
    }
    if (f.guard.check) f.guard.check(f.target);
    if (exists) {
        RefuseWriteProtected(path, f.target);
        RefuseUnreplaceable(path, f.target);
    }
    files_.reserve(files_.size() + 1);
    const int fd = CreateTemporary(path, f.target, &f.tmp, &f.slot);
    // Removed before it leaves the table, so that a signal in between still finds it.
    auto fail = [&](const std::string& reason, bool open) {
        if (open) ::close(fd);
        ::unlink(f.tmp.c_str());
        ForgetTemporaryFile(f.slot);
        Fail(path, reason);
    };
    struct stat made {};
    if (::fstat(fd, &made) != 0) fail(ErrnoText("cannot read the temporary file", errno), true);
    f.now = IdOf(made);
    if (exists) {
        // Owner and group first (a change of owner may clear the set-id bits), where allowed.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            fail(ErrnoText("cannot set the permissions of the temporary file", errno), true);
    }
    try {
        produce([&](std::string_view piece) {
            if (!WriteAll(fd, piece)) Fail(path, ErrnoText("cannot write", errno));
        });
    } catch (...) {
        ::close(fd);
        ::unlink(f.tmp.c_str());
        ForgetTemporaryFile(f.slot);
        throw;
    }
    if (::fsync(fd) != 0) fail(ErrnoText("cannot flush", errno), true);
    if (::close(fd) != 0) fail(ErrnoText("cannot close", errno), false);
    files_.push_back(std::move(f));
}

void OutputFiles::Add(const std::string& path, std::string contents, OutputGuard guard) {
    Add(path, [&contents](const Sink& sink) { sink(contents); }, std::move(guard));
}

void OutputFiles::Commit() {
    // Every output passes its checks again (a symlink or link may have been made since it was
    // added) before the first is written.
    for (Pending& f : files_) {
        if (f.guard.check) f.guard.check(f.fd >= 0 ? f.path : f.target);
        if (f.fd >= 0) continue;
        RefuseWriteProtected(f.path, f.target);
        RefuseUnreplaceable(f.path, f.target);
    }
    for (Pending& f : files_) {
        if (f.fd < 0) continue;
        const bool ok = WriteAll(f.fd, f.contents);
        const int err = errno;
        ::close(f.fd);
        f.fd = -1;
        if (!ok) Fail(f.path, ErrnoText("cannot write", err));
    }
    // The renames run with the signal clean-up held off, so that a signal ends the run before the
    // first output is put in place or after the last, never between. Nothing in the section
    // allocates: a handler may have stopped another thread inside malloc.
    std::size_t renamed = 0;
    int renameErr = 0;
    {
        CleanupHeldOff hold;
        for (; renamed < files_.size(); ++renamed) {
            Pending& f = files_[renamed];
            if (f.tmp.empty()) continue;
            // The file the rename replaces, as the path has it (a symlink put there is itself replaced).
            struct stat st {};
            f.was = ::lstat(f.target.c_str(), &st) == 0 ? IdOf(st) : FileId();
            f.wasShared = f.was.kind != FileId::None && st.st_nlink > 1;
            if (::rename(f.tmp.c_str(), f.target.c_str()) != 0) {
                renameErr = errno;
                break;
            }
            ForgetTemporaryFile(f.slot);
            f.slot = -1;
            f.tmp.clear();
            f.renamed = true;
        }
    }
    std::vector<std::string> replaced;
    for (std::size_t i = 0; i < renamed; ++i) {
        const Pending& f = files_[i];
        if (!f.renamed) continue;
        replaced.push_back(f.path);
        if (f.was.kind == FileId::Regular && f.guard.replaced) f.guard.replaced(f.was, f.now, f.wasShared);
    }
    if (renamed < files_.size())
        Fail(files_[renamed].path, ErrnoText("cannot replace the file", renameErr) + AlreadyReplaced(replaced));
    files_.clear();
}

void WriteFileAtomically(const std::string& path, const std::string& contents, OutputGuard guard) {
    OutputFiles out;
    out.Add(path, contents, std::move(guard));
    out.Commit();
}

}  // namespace kvhost
