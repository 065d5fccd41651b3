// OBJ mesh files: read into a mesh while keeping every line, and write back by rewriting the
// input with new texture coordinates (only `vt` lines and the vt indices of faces change).
#pragma once
#include "host/AtomicWrite.h"
#include "host/TextFileRead.h"
#include "sdk/MNMesh.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// Evaluated coordinates of a written face that are not finite numbers: the parameters that gave
// them are at fault, not a file. what() says so; Blaming names the scene they were read from.
class NonFiniteCoordinates : public std::runtime_error {
public:
    NonFiniteCoordinates(int face, int channel);
    // The message, naming scenePath (unless empty) as the scene the parameters were read from.
    std::string Blaming(const std::string& scenePath) const;
    int face, channel;
};

// A channel to be written that does not give every live face coordinates. Whatever left it so (the
// parameters, the selection, the channel asked for) is for the caller to say; what() names outPath.
class ChannelWithoutCoordinates : public MeshFileError {
public:
    ChannelWithoutCoordinates(std::string outPath, int channel);
    int channel;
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

// How a line of the file ended: LF, CR LF, CR alone, or not at all (a last line without one).
enum class ObjLineEnd : unsigned char { None, LF, CRLF, CR };

// The bytes of an OBJ file and where its lines lie in them. The lines cover the bytes after any
// byte-order mark, one after another, each with its line end.
struct ObjText {
    std::string bytes;                 // the whole file, read before its lines
    std::unique_ptr<char[]> block;     // or the whole file, read while its lines were read
    std::vector<std::uint32_t> start;  // where each line starts in the file
    std::vector<ObjLineEnd> end;       // how each line ends
    std::size_t size = 0;              // the file's size in bytes
    FileStamp stamp;                   // the file as it was read; valid when it can be read again
    bool released = false;             // the bytes were freed: the file is read again for them
    // The file's bytes (none once released).
    std::string_view View() const {
        if (released) return {};
        return block ? std::string_view(block.get(), size) : std::string_view(bytes);
    }
};

// The lines of an OBJ file, read from the file's bytes kept once (copies share them).
class ObjLines {
public:
    ObjLines() = default;
    explicit ObjLines(std::shared_ptr<ObjText> text) : text_(std::move(text)) {}
    std::size_t size() const { return text_ ? text_->start.size() : 0; }
    bool empty() const { return size() == 0; }
    // Line i without its line end (empty once the bytes are released).
    std::string_view operator[](std::size_t i) const;
    // Line i with its line end, as the file has it (empty once the bytes are released).
    std::string_view WithEnd(std::size_t i) const;
    ObjLineEnd End(std::size_t i) const { return text_->end[i]; }
    // Where line i lies in the file, without its line end: bytes [first, second).
    std::pair<std::size_t, std::size_t> Span(std::size_t i) const;
    // The file's bytes: every line with its end, after any byte-order mark.
    const ObjText* Text() const { return text_.get(); }
    // Frees the file's bytes, for every copy of these lines, when the file can be read again: a
    // regular file that did not change while it was read. The writer then reads them from the
    // file again and refuses a file that changed meanwhile. Answers whether they were freed.
    bool ReleaseBytes();

private:
    std::shared_ptr<ObjText> text_;
};

// The `f` lines of an OBJ file in file order: face k of the mesh is face line k. Only the line
// and the number of corners are kept; the corners are found again in the line when asked for.
class ObjFaces {
public:
    ObjFaces() = default;
    explicit ObjFaces(ObjLines lines) : lines_(std::move(lines)) {}
    std::size_t size() const { return line_.size(); }
    bool empty() const { return line_.empty(); }
    // Face line k with its corners as written.
    ObjFaceLine operator[](std::size_t k) const;
    int Line(std::size_t k) const { return line_[k]; }  // 0-based line of face k
    int Corners(std::size_t k) const { return corners_[k]; }
    void Add(int line, int corners) {
        line_.push_back(line);
        corners_.push_back(corners);
    }

private:
    ObjLines lines_;
    std::vector<int> line_;
    std::vector<int> corners_;
};

// A file the reading of an OBJ file came upon: a material library it read, or an image a library
// names, with what the file was when it was opened (a library, an image whose size was read) or,
// for an image only named, when its path was looked up.
struct ObjFileSeen {
    std::string path;  // as resolved for reading
    const char* role;  // "the material library", "the image"
    FileId id;
};

struct ObjDocument {
    std::string path;                 // the file as given to ReadObj
    FileId id;                        // that file as it was opened
    bool bom = false;                 // the file starts with a UTF-8 byte-order mark (not part of lines[0])
    ObjLines lines;                   // every line of the file, each with how it ends
    ObjFaces faces;                   // the face lines in file order: face k of mesh is faces[k]
    std::vector<int> vtLines;         // the 0-based line numbers of the `vt` lines
    MNMesh mesh;                      // channel 1 holds the file's `vt` coordinates (empty without any)
    std::vector<ObjMaterial> materials;  // indexed by material id (order of first `usemtl`)
    // The libraries read and every image a texture statement of theirs names (used or not), each
    // found as a regular file, in the order they were come upon.
    std::vector<ObjFileSeen> seen;
    std::vector<std::string> warnings;   // missing material libraries and images, one line each
};

// The largest OBJ file ReadObj takes (line positions are kept in 32 bits).
inline constexpr std::size_t kMaxObjFileBytes = std::size_t(2) << 30;

// The largest magnitude of a vertex coordinate. Frames, views and picking work in single
// precision: the squared length of an edge between corners at +-B (up to 12 B^2) and the squared
// distance from the default eye (5 B from the centre of a box at +-B) to the farthest corner (up
// to 45 B^2) stay below FLT_MAX (3.4e38) up to B = 2.7e18; the bound is a power of ten below it.
inline constexpr double kMaxObjCoordinate = 1e18;

// The largest MTL file the reader takes.
inline constexpr std::size_t kMaxMtlFileBytes = std::size_t(64) << 20;

// Reads an OBJ file and the MTL files it names. Throws MeshFileError naming the file and line of
// the first fault: unreadable file, larger than maxBytes, not a text file (a NUL or a control
// byte other than TAB, CR, LF and FF), malformed number, a vertex coordinate past
// kMaxObjCoordinate, bad index, bad face, over-shared edge, no face at all; an MTL file larger
// than kMaxMtlFileBytes or not a text file. Vertex numbers in
// messages are the file's own (from 1). Lines end at LF, CR LF or CR; a UTF-8 byte-order mark
// before the first line is skipped. Missing MTL files and images are warnings, not errors.
ObjDocument ReadObj(const std::string& path, std::size_t maxBytes = kMaxObjFileBytes);

// The text of doc rewritten with the coordinates of `channel` in result as the texture
// coordinates. result must have doc.mesh's faces in the same order (dead faces are left out).
// Every kept line keeps its line end; a rewritten face line keeps the end of its line; new `vt`
// lines take the end of the first `vt` line, else of the first line. Throws
// ChannelWithoutCoordinates when the channel does not give every live face coordinates, another
// MeshFileError naming outPath when result does not match doc, NonFiniteCoordinates when a
// coordinate is not a finite number.
std::string BuildObjText(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath);

// A rewrite made ready by PrepareObjText: the distinct coordinates of the written faces in order of
// first use, the number of each written corner (from 1), and where the new vt lines go.
struct ObjRewrite {
    std::string outPath;             // named by the faults found while writing
    std::vector<UVVert> values;
    std::vector<int> cornerNumbers;  // face after face, corner after corner, live faces only
    std::vector<int> vtLines;        // the input's vt lines, in order
    std::size_t insertAt = 0;        // the line the new vt lines go before
    ObjLineEnd newEnd = ObjLineEnd::LF;
};

// The checks and numbering of BuildObjText, with its faults, before any text is made.
ObjRewrite PrepareObjText(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath);

// Takes a text piece by piece, in order.
using ObjTextSink = std::function<void(std::string_view)>;

// The prepared text handed to sink in pieces of at most a few hundred KiB as it is made, so that
// it is never held whole. Throws MeshFileError only for a doc and result that do not match (a face
// that does not match its line), possibly after some pieces.
void WriteObjText(const ObjDocument& doc, const MNMesh& result, const ObjRewrite& rewrite, const ObjTextSink& sink);

// The text written to outPath through OutputFiles with guard; any existing outPath is untouched on
// failure. outPath may equal doc.path.
void WriteObj(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath,
              OutputGuard guard);

// A name or path shortened for a message: ClipText(name, most), with its length when it is cut.
std::string ShortName(const std::string& name, std::size_t most = 60);

}  // namespace kvhost
