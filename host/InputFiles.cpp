#include "host/InputFiles.h"

#include "host/HostError.h"
#include "host/ObjFile.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace kvhost {

namespace {

// The file the process runs as code that id is, described for a message ("the program PATH", "the
// library PATH"), or "" when it is none: the program and every shared library mapped now (entries
// without a file, such as the vdso, are skipped).
std::string CodeFileDescribed(const FileId& id) {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) == 0 && IdOf(st) == id) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
        std::string text = "the program";
        if (n > 0) (text += ' ').append(buf, static_cast<std::size_t>(n));
        return text;
    }
    struct Search {
        const FileId* id;
        std::string found;
    } search{&id, ""};
    ::dl_iterate_phdr(
        [](struct dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            struct stat lib {};
            if (!info->dlpi_name || !*info->dlpi_name || ::stat(info->dlpi_name, &lib) != 0) return 0;
            if (IdOf(lib) != *s->id) return 0;
            s->found = "the library ";
            s->found += info->dlpi_name;
            return 1;
        },
        &search);
    return search.found;
}

}  // namespace

std::string InputFiles::Described(const File& f) {
    if (!f.described.empty()) return f.described;
    return f.path.empty() ? f.role : f.role + " " + f.path;
}

void InputFiles::Add(const FileId& id, const std::string& path, const std::string& role, WriteBack back) {
    if (id.kind == FileId::None) return;
    // A file read again in the same role takes its new write-back (a mesh loaded a second time).
    for (File& f : files_)
        if (f.id == id && f.role == role) {
            f.path = path;
            f.back = back;
            return;
        }
    files_.push_back({path, role, id, back, ""});
}

void InputFiles::Add(const std::string& path, const std::string& role, WriteBack back) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) Add(IdOf(st), path, role, back);
}

void InputFiles::AddOpen(int fd, const std::string& path, const std::string& role, WriteBack back) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) Add(IdOf(st), path, role, back);
}

void InputFiles::AddPlugin(const std::string& path) { Add(path, "the plug-in"); }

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
        const std::string input = Described(f);
        // A pipe the run reads is never written into: the output would come back as input, or
        // wait for a reader that never comes.
        if (id.kind == FileId::Fifo)
            throw HostError(HostError::Usage, what + " " + path + ": the same pipe as " + input +
                                                  ", which the run reads; an output may not go into it");
        if (back != WriteBack::None && f.back == back) continue;
        throw HostError(HostError::Usage,
                        what + " " + path + ": the same file as " + input + "; writing it would destroy that file");
    }
    if (id.kind != FileId::Regular) return;
    const std::string code = CodeFileDescribed(id);
    if (!code.empty())
        throw HostError(HostError::Usage,
                        what + " " + path + ": the same file as " + code + "; writing it would destroy that file");
}

void InputFiles::CheckOutput(const std::string& what, const std::string& path, WriteBack back) const {
    Check(what, path, path, back);
}

OutputGuard InputFiles::Guard(const std::string& what, const std::string& path, WriteBack back) {
    OutputGuard guard;
    guard.check = [this, what, path, back](const std::string& target) { Check(what, path, target, back); };
    // The run replaced a file it read (a write-back): the new file is what was read now. The old
    // file is an input no more once gone; kept by another name, it stays one, write-back and all.
    guard.replaced = [this, what, path](const FileId& was, const FileId& now, bool keptByAnotherName) {
        const std::size_t count = files_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (files_[i].id != was) continue;
            if (!keptByAnotherName) {
                files_[i].id = now;
                files_[i].described.clear();
                continue;
            }
            File written = files_[i];
            written.id = now;
            written.path = path;
            written.described.clear();
            // The old file named by the path it was read from, unless that path is the one replaced.
            File& old = files_[i];
            struct stat st {};
            std::string before = " before ";
            before += what;
            before += " replaced that path";
            old.described.clear();
            if (!old.path.empty() && ::stat(old.path.c_str(), &st) == 0 && IdOf(st) == now)
                old.described = old.role + " read from " + old.path + before;
            else
                old.described = Described(old) + ", which " + path + " named too" + before;
            files_.push_back(std::move(written));
        }
    };
    return guard;
}

}  // namespace kvhost
