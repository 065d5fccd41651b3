// The files a run has read (meshes with their material libraries and images, scene files, the
// script), kept so that no output of the run replaces one of them. Files are known by device and
// inode, so a path, a symlink and a hard link to one file count alike.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace kvhost {

struct ObjDocument;

class InputFiles {
public:
    // The write-back an output may make over a file read: `save` (map's -o) over the mesh loaded
    // now, `save-scene` (--save-scene) over a scene file read since that mesh was loaded.
    enum class WriteBack { None, Mesh, Scene };

    // Records a file read; role names it in messages ("the script", "--scene"). Only regular files
    // are kept: writing a device or FIFO destroys nothing.
    void Add(const std::string& path, const std::string& role, WriteBack back = WriteBack::None);
    // Records standard input when it is a regular file (a script read from it).
    void AddStandardInput();
    // Records a mesh read: its OBJ file under role, which `save` may write back, and its material
    // libraries and images. The mesh and scene files read before lose their write-back.
    void AddMesh(const ObjDocument& doc, const std::string& role);

    // Refuses writing path as the output `what` (a command or option) when it would replace a file
    // read, unless it is the write-back `back`: throws HostError(Usage) naming both files.
    void CheckOutput(const std::string& what, const std::string& path, WriteBack back = WriteBack::None) const;

private:
    struct File {
        std::string path;  // as given; empty for standard input
        std::string role;
        dev_t dev;
        ino_t ino;
        WriteBack back;
    };
    void Keep(const std::string& path, const std::string& role, dev_t dev, ino_t ino, WriteBack back);
    std::vector<File> files_;
};

}  // namespace kvhost
