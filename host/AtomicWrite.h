// Replacing a file all at once: the new contents go to a temporary file beside it that is then
// renamed over it, so a failure never leaves a half-written or lost file.
#pragma once
#include <string>

namespace kvhost {

// Writes contents to path through a uniquely named temporary file in path's folder. Keeps the
// permission bits of an existing file. Throws MeshFileError(path, 0, reason) on any failure, after
// removing the temporary file; path is then unchanged.
void WriteFileAtomically(const std::string& path, const std::string& contents);

}  // namespace kvhost
