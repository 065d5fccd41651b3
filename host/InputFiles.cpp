#include "host/InputFiles.h"

#include "host/HostError.h"
#include "host/ObjFile.h"

#include <sys/stat.h>

namespace kvhost {

void InputFiles::Keep(const std::string& path, const std::string& role, dev_t dev, ino_t ino, WriteBack back) {
    // A file read again in the same role takes its new write-back (a mesh loaded a second time).
    for (File& f : files_)
        if (f.dev == dev && f.ino == ino && f.role == role) {
            f.path = path;
            f.back = back;
            return;
        }
    files_.push_back({path, role, dev, ino, back});
}

void InputFiles::Add(const std::string& path, const std::string& role, WriteBack back) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        Keep(path, role, st.st_dev, st.st_ino, back);
}

void InputFiles::AddStandardInput() {
    struct stat st {};
    if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode)) Keep("", "standard input", st.st_dev, st.st_ino, WriteBack::None);
}

void InputFiles::AddMesh(const ObjDocument& doc, const std::string& role) {
    for (File& f : files_) f.back = WriteBack::None;
    Add(doc.path, role, WriteBack::Mesh);
    for (const std::string& lib : doc.libraries) Add(lib, "the material library");
    for (const ObjMaterial& m : doc.materials) Add(m.imagePath, "the image");
}

void InputFiles::CheckOutput(const std::string& what, const std::string& path, WriteBack back) const {
    struct stat out {};
    if (::stat(path.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return;
    for (const File& f : files_) {
        // The file as it was read, or what its path holds now (a write-back replaced it since).
        struct stat now {};
        const bool same = (f.dev == out.st_dev && f.ino == out.st_ino) ||
                          (!f.path.empty() && ::stat(f.path.c_str(), &now) == 0 && now.st_dev == out.st_dev &&
                           now.st_ino == out.st_ino);
        if (!same || (back != WriteBack::None && f.back == back)) continue;
        throw HostError(HostError::Usage, what + " " + path + ": the same file as " + f.role +
                                              (f.path.empty() ? "" : " " + f.path) +
                                              "; writing it would destroy that file");
    }
}

}  // namespace kvhost
