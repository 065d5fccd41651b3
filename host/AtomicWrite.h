// Putting output files in place safely: a regular file is replaced all at once through a temporary
// file beside it, a device or FIFO is written straight to, a symlink's target is what is replaced,
// and several outputs of one run are all prepared before any of them is put in place.
#pragma once
#include "host/TextFileRead.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvhost {

// What the run asks of the writer for one output (both may be empty).
struct OutputGuard {
    // Called with the file the output would replace or create (its symlinks followed) when its
    // temporary file is made and again just before it is put in place; throws to refuse it.
    std::function<void(const std::string& target)> check;
    // Called once an existing regular file was replaced: what it was, the file now in its place, and
    // whether the old file keeps another name (it had more than one link).
    std::function<void(const FileId& was, const FileId& now, bool keptByAnotherName)> replaced;
};

// The outputs of one run. Add prepares a file without touching its path; Commit puts every
// prepared file in place. Files never committed leave no trace (the destructor removes their
// temporary files, and so does SIGINT, SIGTERM or SIGHUP once RemoveTemporaryFilesOnSignal is in
// place; such a signal ends a Commit before its first rename or after its last).
//
// Where a path leads: a symlink (also a chain of them, or one whose target does not exist yet) is
// followed and its final target replaced; the link stays. An existing regular file is replaced by
// renaming a temporary file from the same folder over it, with the old file's permission bits and,
// where the process may set them, its owner and group. A new file gets 0666 less the umask. An
// existing file that is not a regular file (a device such as /dev/null, a FIFO) is opened when it
// is added and written straight to on Commit, never renamed over. A folder is refused, and so are
// an existing file the user may not write (write-protected; root may write any) and one the system
// would not let the process rename over (another user's file in a folder with the sticky bit, a
// mount point), when it is added and again on Commit.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles();

    // Takes the contents of a file piece by piece, in order.
    using Sink = std::function<void(std::string_view)>;

    // Prepares path to receive contents. Throws MeshFileError(path, 0, reason), or what the
    // guard's check throws; path is unchanged.
    void Add(const std::string& path, std::string contents, OutputGuard guard);
    // The same for contents that produce hands to its sink piece by piece, so that a large file
    // is never held whole in memory (except for a device or FIFO, which is written on Commit).
    // Whatever produce throws is passed on, and path is then unchanged.
    void Add(const std::string& path, const std::function<void(const Sink&)>& produce, OutputGuard guard);
    // Checks every output again (its guard's check, write protection), all before anything is
    // written; then writes the devices and FIFOs (the step that can fail on a reader that went
    // away), then renames the temporary files into place. Throws what a check throws (nothing is
    // then written), or MeshFileError naming the path that failed; a file put in place before the
    // failure stays replaced, and the message names it.
    void Commit();

private:
    struct Pending {
        std::string path;      // as given
        std::string target;    // path with its symlinks followed
        std::string tmp;       // temporary file beside target (regular files), else empty
        int slot = -1;         // tmp's place in the table of temporary files a signal removes
        int fd = -1;           // the opened device or FIFO, else -1
        std::string contents;  // kept until Commit for a device or FIFO
        OutputGuard guard;
        FileId now;            // the temporary file, once renamed the replacement
        FileId was;            // the file the rename replaced (kind None: none)
        bool wasShared = false;  // was had another name (a hard link) when it was replaced
        bool renamed = false;  // put in place by Commit
    };
    std::vector<Pending> files_;
};

// One file through OutputFiles. Throws MeshFileError(path, 0, reason), or what the guard's check
// throws; path is then unchanged.
void WriteFileAtomically(const std::string& path, const std::string& contents, OutputGuard guard);

// path with its symlinks followed, as the writer above finds the file it replaces. A link to a
// missing file gives that file's path; a loop of links is left where it stops.
std::string FollowLinks(const std::string& path);

// Whether writing a and b would replace one and the same file: the same regular file (by name,
// through symlinks or as hard links), or the same place for a file that does not exist yet.
// Devices and FIFOs are never the same file here: writing them twice destroys nothing.
bool SameOutputFile(const std::string& a, const std::string& b);

// Whether path is a mount point: its mount differs from its folder's (a file bind-mounted over
// another cannot be renamed over).
bool IsMountPoint(const std::string& path);

}  // namespace kvhost
