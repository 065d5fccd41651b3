// The files a run has read (meshes with their material libraries and images, scene files, the
// script) and the files it runs as code (the program, the plug-in, every shared library mapped),
// kept so that no output of the run replaces one of them. Files are known by device and inode, so
// a path, a symlink and a hard link to one file count alike.
#pragma once
#include "host/AtomicWrite.h"
#include "host/TextFileRead.h"

#include <string>
#include <vector>

namespace kvhost {

struct ObjDocument;

class InputFiles {
public:
    // The write-back an output may make over a file read: `save` (map's -o) over the mesh loaded
    // now, `save-scene` (--save-scene) over a scene file read since that mesh was loaded.
    enum class WriteBack { None, Mesh, Scene };

    // Records a file read, found by its path (before it is opened, or read though refused); role
    // names it in messages ("the script", "--scene"). Regular files and FIFOs are kept: writing a
    // device destroys nothing.
    void Add(const std::string& path, const std::string& role, WriteBack back = WriteBack::None);
    // Records the file read through fd, as that descriptor has it (a pipe too); path names it in
    // messages (empty: none).
    void AddOpen(int fd, const std::string& path, const std::string& role, WriteBack back = WriteBack::None);
    // Records a file as it was when it was read.
    void Add(const FileId& id, const std::string& path, const std::string& role, WriteBack back = WriteBack::None);
    // Records standard input when it is a regular file or a pipe (a script read from it).
    void AddStandardInput();
    // Records the plug-in the run loads, by its path before it is loaded. The running program and
    // the shared libraries mapped (the window maps some late) need no record: each check finds them.
    void AddPlugin(const std::string& path);
    // Records a mesh read: its OBJ file under role, which `save` may write back, its material
    // libraries and every image they name. The mesh and scene files read before lose their
    // write-back.
    void AddMesh(const ObjDocument& doc, const std::string& role);

    // Refuses writing path as the output `what` (a command or option) when it would replace a file
    // read, unless it is the write-back `back`, or write into a pipe or FIFO the run reads: throws
    // HostError(Usage) naming both files.
    void CheckOutput(const std::string& what, const std::string& path, WriteBack back = WriteBack::None) const;
    // The same check for the writer of that output, on the file it resolved path to. After a
    // write-back the new file is recorded as the file it replaced was; the record of the replaced
    // file moves to the new one, or stays as well when the replaced file keeps another name (a hard
    // link). The guard refers to this object, which must outlive the writing.
    OutputGuard Guard(const std::string& what, const std::string& path, WriteBack back = WriteBack::None);

private:
    struct File {
        std::string path;  // as given; empty for standard input
        std::string role;
        FileId id;
        WriteBack back;
        // Set once a write-back replaced a path of this file while another name kept it: how
        // messages name the file from then on.
        std::string described;
    };
    static std::string Described(const File& f);
    void Check(const std::string& what, const std::string& path, const std::string& target, WriteBack back) const;
    std::vector<File> files_;
};

}  // namespace kvhost
