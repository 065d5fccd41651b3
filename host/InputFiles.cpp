#include "host/InputFiles.h"

#include "host/HostError.h"
#include "host/ObjFile.h"

#include <sys/stat.h>

namespace kvhost {

void InputFiles::Add(const FileId& id, const std::string& path, const std::string& role, WriteBack back) {
    if (id.kind == FileId::None) return;
    // A file read again in the same role takes its new write-back (a mesh loaded a second time).
    for (File& f : files_)
        if (f.id == id && f.role == role) {
            f.path = path;
            f.back = back;
            return;
        }
    files_.push_back({path, role, id, back});
}

void InputFiles::Add(const std::string& path, const std::string& role, WriteBack back) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) Add(IdOf(st), path, role, back);
}

void InputFiles::AddOpen(int fd, const std::string& path, const std::string& role, WriteBack back) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) Add(IdOf(st), path, role, back);
}

void InputFiles::AddStandardInput() { AddOpen(0, "", "standard input"); }

void InputFiles::AddMesh(const ObjDocument& doc, const std::string& role) {
    for (File& f : files_) f.back = WriteBack::None;
    Add(doc.id, doc.path, role, WriteBack::Mesh);
    for (const ObjFileSeen& s : doc.seen) Add(s.id, s.path, s.role);
}

void InputFiles::Check(const std::string& what, const std::string& path, const std::string& target,
                       WriteBack back) const {
    struct stat out {};
    if (::stat(target.c_str(), &out) != 0) return;
    const FileId id = IdOf(out);
    if (id.kind == FileId::None) return;
    for (const File& f : files_) {
        if (f.id != id) continue;
        const std::string input = f.role + (f.path.empty() ? "" : " " + f.path);
        // A pipe the run reads is never written into: the output would come back as input, or
        // wait for a reader that never comes.
        if (id.kind == FileId::Fifo)
            throw HostError(HostError::Usage, what + " " + path + ": the same pipe as " + input +
                                                  ", which the run reads; an output may not go into it");
        if (back != WriteBack::None && f.back == back) continue;
        throw HostError(HostError::Usage,
                        what + " " + path + ": the same file as " + input + "; writing it would destroy that file");
    }
}

void InputFiles::CheckOutput(const std::string& what, const std::string& path, WriteBack back) const {
    Check(what, path, path, back);
}

OutputGuard InputFiles::Guard(const std::string& what, const std::string& path, WriteBack back) {
    OutputGuard guard;
    guard.check = [this, what, path, back](const std::string& target) { Check(what, path, target, back); };
    // The run replaced a file it read (a write-back): the record follows the new file, so that the
    // old one, gone or kept by another link, is no longer taken for an input.
    guard.replaced = [this](const FileId& was, const FileId& now) {
        for (File& f : files_)
            if (f.id == was) f.id = now;
    };
    return guard;
}

}  // namespace kvhost
