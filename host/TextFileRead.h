// Reading a whole text file for a line-based reader: checked as it is read, so that a file that is
// no text (an image, a scene file, an endless stream of zero bytes) is refused at its first bad byte.
#pragma once
#include <cstddef>
#include <string>

struct stat;

namespace kvhost {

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

// The whole file, or a MeshFileError naming path: it cannot be opened or read, it is larger than
// maxBytes, or it holds a NUL or a control byte other than TAB, LF, FF and CR (the error then
// names the line of that byte; lines end at LF, CR LF or CR). The file is read and checked 1 MiB
// at a time.
// With stamp, it receives the file's stamp when the file is a regular one that did not change while
// it was read; else an invalid stamp.
std::string ReadTextFile(const std::string& path, std::size_t maxBytes, FileStamp* stamp = nullptr);

}  // namespace kvhost
