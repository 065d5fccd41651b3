// Reading a whole text file for a line-based reader: checked as it is read, so that a file that is
// no text (an image, a scene file, an endless stream of zero bytes) is refused at its first bad byte.
#pragma once
#include <cstddef>
#include <string>

namespace kvhost {

// The whole file, or a MeshFileError naming path: it cannot be opened or read, it is larger than
// maxBytes, or it holds a NUL or a control byte other than TAB, LF, FF and CR (the error then
// names the line of that byte; lines end at LF, CR LF or CR). The file is read and checked 1 MiB
// at a time.
std::string ReadTextFile(const std::string& path, std::size_t maxBytes);

}  // namespace kvhost
