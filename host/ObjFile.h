// OBJ mesh files: read into a mesh while keeping every line, and write back by rewriting the
// input with new texture coordinates (only `vt` lines and the vt indices of faces change).
#pragma once
#include "sdk/MNMesh.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvhost {

// A fault in a mesh file (or in writing one). what() reads "file:line: message", or
// "file: message" when line is 0.
class MeshFileError : public std::runtime_error {
public:
    MeshFileError(std::string file, int line, std::string message);
    std::string file;     // the path as it was given
    int line = 0;         // 1-based; 0 when the fault is not about one line
    std::string message;  // the text after "file:line: "
};

// One corner of a face line as written: the token ("7", "7/3", "7//2", "7/3/2") and where it
// starts in the line.
struct ObjCorner {
    std::string token;
    std::size_t offset = 0;
};

// One `f` line: which line of the file it is (0-based) and its corners in order.
struct ObjFaceLine {
    int line = 0;
    std::vector<ObjCorner> corners;
};

// A material named by `usemtl`, with the diffuse image its MTL file names (when it does).
struct ObjMaterial {
    std::string name;
    std::string imagePath;  // map_Kd resolved against the MTL file's folder; empty when none
    int width = 0, height = 0;  // image size from the file header; 0 when unknown
    bool hasImage = false;      // the image was found and its size read
};

struct ObjDocument {
    std::string path;                 // the file as given to ReadObj
    std::vector<std::string> lines;   // every line of the file without its line end ("\n" or "\r\n")
    std::vector<ObjFaceLine> faces;   // the face lines in file order: face k of mesh is faces[k]
    std::vector<int> vtLines;         // the 0-based line numbers of the `vt` lines
    MNMesh mesh;                      // channel 1 holds the file's `vt` coordinates (empty without any)
    std::vector<ObjMaterial> materials;  // indexed by material id (order of first `usemtl`)
    std::vector<std::string> warnings;   // missing material libraries and images, one line each
};

// Reads an OBJ file and the MTL files it names. Throws MeshFileError naming the file and line of
// the first fault (unreadable file, malformed number, bad index, bad face, over-shared edge).
// Missing MTL files and images are warnings, not errors.
ObjDocument ReadObj(const std::string& path);

// Writes doc's lines to outPath with the coordinates of `channel` in result as the texture
// coordinates. result must have doc.mesh's faces in the same order (dead faces are left out).
// Throws MeshFileError, leaving any existing outPath untouched, when the channel does not give
// every live face coordinates or the file cannot be written. outPath may equal doc.path.
void WriteObj(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath);

}  // namespace kvhost
