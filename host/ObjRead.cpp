#include "host/ObjFile.h"

#include "host/EchoText.h"
#include "host/MtlLibraries.h"
#include "host/ObjLineSplit.h"
#include "host/ObjTokens.h"
#include "host/TextFileRead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

// Quotes a token for a message, cut short and with control bytes shown as '?'.
std::string Quote(std::string_view s) { return QuoteText(s, '\''); }

// Reads a plain decimal ("-12.375": digits, at most one point, no exponent) of at most 15 digits
// that starts at p, exactly as from_chars reads it: the digits and the power of ten are exact
// doubles, so one division rounds correctly. Answers where the reading stopped (the caller checks
// that the number ends there), or null when no such number starts at p.
const char* ReadPlainDecimal(const char* p, const char* end, double* out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, fraction = -1;  // fraction: digits after the point, -1 before it
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 15) return nullptr;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0 && count > 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (count == 0 || fraction == 0) return nullptr;
    double d = static_cast<double>(digits);
    if (fraction > 0) d /= kPow10[fraction];
    *out = negative ? -d : d;
    return p;
}

// The whole of s as a plain decimal; false for any other text.
bool PlainDecimal(std::string_view s, double* out) {
    const char* const end = s.data() + s.size();
    return ReadPlainDecimal(s.data(), end, out) == end;
}

// A finite single-precision number; false with *why saying what is wrong with the text. *read
// is the number as read, before it is rounded to a float.
bool ParseFloat(std::string_view s, float* out, std::string* why, double* read) {
    std::string_view body = s;
    if (body.size() > 1 && body[0] == '+' && body[1] != '-' && body[1] != '+') body.remove_prefix(1);
    double& d = *read;
    d = 0.0;
    if (PlainDecimal(body, &d)) {
        *out = static_cast<float>(d);
        return true;
    }
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), d);
    if (ec == std::errc::result_out_of_range) {
        *why = "the number " + Quote(s) + " is out of range";
        return false;
    }
    if (ec != std::errc() || ptr != body.data() + body.size()) {
        *why = "malformed number " + Quote(s);
        return false;
    }
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) {
        *why = "the number " + Quote(s) + " is not a finite single-precision number";
        return false;
    }
    *out = f;
    return true;
}

// A vertex a face lists twice, or -1: for a small face the first corner (in order) that comes
// again, for a larger one the smallest vertex listed twice.
int RepeatedVertex(const std::vector<int>& verts) {
    if (verts.size() <= 16) {
        for (std::size_t i = 0; i < verts.size(); ++i)
            for (std::size_t j = i + 1; j < verts.size(); ++j)
                if (verts[i] == verts[j]) return verts[i];
        return -1;
    }
    std::vector<int> sorted = verts;
    std::sort(sorted.begin(), sorted.end());
    const auto dup = std::adjacent_find(sorted.begin(), sorted.end());
    return dup == sorted.end() ? -1 : *dup;
}

// What the lines of an OBJ file say, gathered line by line, then built into the document's mesh.
class Parser {
public:
    Parser(const std::string& path, ObjDocument& doc) : path_(path), doc_(doc) {}

    // Reads one line (line is 1-based).
    void Line(std::string_view text, int line) {
        ObjTokenReader tokens(text);
        ObjToken key;
        if (!tokens.Next(&key)) return;
        const std::string_view k = key.text;
        // The usual lines are read in one pass over their bytes; anything unusual (and every
        // fault) goes through the full reading of their tokens.
        const std::string_view rest = text.substr(key.offset + key.text.size());
        if (k == "v") {
            if (!PlainVertex(rest)) ReadVertex(tokens, line);
        } else if (k == "vt") {
            if (!PlainTexVertex(rest, line)) ReadTexVertex(tokens, line);
        } else if (k == "vn") {
            ++normals_;
        } else if (k == "f") {
            if (!PlainFace(rest, line)) ReadFace(tokens, line);
        }
        else if (k == "s") ReadSmoothing(tokens, line);
        else if (k == "usemtl") UseMaterial(RestAfterKeyword(text, key), line);
        else if (k == "mtllib") AddLibraries(tokens);
    }

    // Builds the mesh and its channel 1 from what was read; lines is the number of lines read.
    void Finish(std::size_t lines) {
        if (faceVerts_.empty())
            Fail(0, lines == 0 ? "no faces: the file is empty" : "no faces: the file has no 'f' line");
        MeshBuildError err;
        const bool built = doc_.mesh.Build(points_, faceVerts_, &err);
        if (!built) {
            const bool known = err.face >= 0 && err.face < static_cast<int>(doc_.faces.size());
            Fail(known ? doc_.faces.Line(static_cast<std::size_t>(err.face)) + 1 : 0,
                 known ? OverSharedEdge(err.face) : err.message);
        }
        // What the mesh now holds is not needed twice.
        std::vector<Point3>().swap(points_);
        std::vector<std::vector<int>>().swap(faceVerts_);
        for (int i = 0; i < doc_.mesh.FNum(); ++i) {
            doc_.mesh.f[i].smGroup = smGroups_[i];
            doc_.mesh.f[i].material = materials_[i];
        }
        doc_.mesh.SetMapNum(2);
        if (tverts_.empty()) return;
        MNMap& map = doc_.mesh.m[1];
        const int blank = static_cast<int>(tverts_.size());  // the (0, 0, 0) vertex of faces without vt
        map.v = std::move(tverts_);
        bool blankUsed = false;
        map.f.resize(doc_.faces.size());
        const int* tv = faceTVerts_.data();
        for (std::size_t i = 0; i < map.f.size(); ++i) {
            MNMapFace& mf = map.f[i];
            mf.deg = doc_.faces.Corners(i);
            if (tv[0] < 0) {
                mf.tv.assign(static_cast<std::size_t>(mf.deg), blank);
                blankUsed = true;
            } else {
                mf.tv.assign(tv, tv + mf.deg);
            }
            tv += mf.deg;
        }
        std::vector<int>().swap(faceTVerts_);
        if (blankUsed) map.v.push_back(UVVert(0.0f, 0.0f, 0.0f));
    }

    const std::vector<std::string>& Libraries() const { return mtlLibs_; }

private:
    [[noreturn]] void Fail(int line, const std::string& message) const { throw MeshFileError(path_, line, message); }

    // The fault the mesh found at face (the checks of ReadFace passed, so an edge of that face is
    // used by a third face), said with the file's vertex numbers.
    std::string OverSharedEdge(int face) const {
        std::map<std::pair<int, int>, int> uses;
        auto key = [](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
        for (int i = 0; i <= face; ++i) {
            const std::vector<int>& c = faceVerts_[i];
            for (std::size_t k = 0; k < c.size(); ++k) ++uses[key(c[k], c[(k + 1) % c.size()])];
        }
        const std::vector<int>& c = faceVerts_[face];
        for (std::size_t k = 0; k < c.size(); ++k) {
            const int a = c[k], b = c[(k + 1) % c.size()];
            if (uses[key(a, b)] > 2)
                return "the edge between vertices " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                       " is used by more than two faces";
        }
        return "the face breaks the mesh rules";
    }

    // The line after its keyword, without surrounding whitespace (names may hold spaces).
    static std::string_view RestAfterKeyword(std::string_view line, const ObjToken& keyword) {
        std::string_view rest = line.substr(keyword.offset + keyword.text.size());
        while (!rest.empty() && IsObjBlank(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && IsObjBlank(rest.back())) rest.remove_suffix(1);
        return rest;
    }

    float Coordinate(std::string_view text, const char* what, int line, double* read = nullptr) const {
        double d = 0.0;
        if (!read) read = &d;
        if (PlainDecimal(text, read)) return static_cast<float>(*read);
        float f = 0.0f;
        std::string why;
        if (!ParseFloat(text, &f, &why, read)) Fail(line, what + why);
        return f;
    }

    // A vertex coordinate, refused past the largest magnitude the mapping and the views handle.
    float VertexCoordinate(std::string_view text, int line) const {
        double d = 0.0;
        const float f = Coordinate(text, "vertex: ", line, &d);
        if (!(std::fabs(d) <= kMaxObjCoordinate)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "coordinate %.9g is %s than %s%g", d, d < 0 ? "smaller" : "larger",
                          d < 0 ? "-" : "", kMaxObjCoordinate);
            Fail(line, std::string(buf) + ": the mapping works in single precision");
        }
        return f;
    }

    void ReadVertex(ObjTokenReader& tokens, int line) {
        ObjToken t[3];
        int n = 0;
        while (n < 3 && tokens.Next(&t[n])) ++n;
        if (n < 3) Fail(line, "a vertex needs 3 coordinates, this one has " + std::to_string(n));
        const float x = VertexCoordinate(t[0].text, line);
        const float y = VertexCoordinate(t[1].text, line);
        const float z = VertexCoordinate(t[2].text, line);
        points_.emplace_back(x, y, z);
    }

    void ReadTexVertex(ObjTokenReader& tokens, int line) {
        float c[3] = {0.0f, 0.0f, 0.0f};
        ObjToken t;
        int n = 0;
        while (n < 3 && tokens.Next(&t)) c[n++] = Coordinate(t.text, "texture vertex: ", line);
        if (n == 0) Fail(line, "a texture vertex needs at least a u coordinate");
        tverts_.emplace_back(c[0], c[1], c[2]);
        doc_.vtLines.push_back(line - 1);
    }

    void ReadSmoothing(ObjTokenReader& tokens, int line) {
        ObjToken t;
        if (!tokens.Next(&t)) Fail(line, "a smoothing group needs a number or 'off'");
        const std::string_view arg = t.text;
        if (arg.size() == 3 && std::tolower(static_cast<unsigned char>(arg[0])) == 'o' &&
            std::tolower(static_cast<unsigned char>(arg[1])) == 'f' &&
            std::tolower(static_cast<unsigned char>(arg[2])) == 'f') {
            smGroup_ = 0;
            return;
        }
        unsigned long long n = 0;
        const auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
        if (ec != std::errc() || ptr != arg.data() + arg.size())
            Fail(line, "malformed smoothing group " + Quote(arg) + " (a number or 'off')");
        smGroup_ = n == 0 ? 0 : (DWORD(1) << ((n - 1) % 32));
    }

    void UseMaterial(std::string_view name, int line) {
        if (name.empty()) Fail(line, "usemtl needs a material name");
        auto it = materialIds_.find(name);
        if (it == materialIds_.end()) {
            constexpr std::size_t kMaxIds = std::size_t(std::numeric_limits<MtlID>::max()) + 1;
            if (materialIds_.size() >= kMaxIds) Fail(line, "more than " + std::to_string(kMaxIds) + " materials");
            it = materialIds_.emplace(std::string(name), static_cast<MtlID>(materialIds_.size())).first;
            ObjMaterial m;
            m.name = std::string(name);
            doc_.materials.push_back(std::move(m));
        }
        material_ = it->second;
    }

    void AddLibraries(ObjTokenReader& tokens) {
        const fs::path dir = fs::path(path_).parent_path();
        for (ObjToken t; tokens.Next(&t);) {
            const std::string lib = (dir / fs::path(std::string(t.text))).string();
            if (std::find(mtlLibs_.begin(), mtlLibs_.end(), lib) == mtlLibs_.end()) mtlLibs_.push_back(lib);
        }
    }

    // The 0-based element an index of a corner names; count elements of its kind are defined so far.
    int Resolve(std::string_view text, std::size_t count, const char* kind, const char* kinds, int line) const {
        // Plain positive numbers of up to nine digits, the usual case, are read here.
        if (!text.empty() && text.size() <= 9) {
            long long v = 0;
            std::size_t i = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
            if (i == text.size() && v > 0 && static_cast<std::size_t>(v) <= count) return static_cast<int>(v - 1);
        }
        long long v = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc::result_out_of_range)
            Fail(line, std::string(kind) + " index " + Quote(text) + " is out of range");
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
            Fail(line, std::string("malformed ") + kind + " index " + Quote(text));
        if (v == 0) Fail(line, std::string(kind) + " index 0 is not valid (indices start at 1)");
        const long long n = static_cast<long long>(count);
        const long long resolved = v < 0 ? n + v : v - 1;
        if (resolved < 0 || resolved >= n)
            Fail(line, std::string(kind) + " index " + std::to_string(v) + " is out of range (" + std::to_string(n) +
                           " " + kinds + " defined before this line)");
        return static_cast<int>(resolved);
    }

    // Up to n plain decimals, each ending at a blank or the end of the line, up to a comment;
    // answers how many were read, or -1 for anything else.
    static int PlainNumbers(std::string_view rest, double* out, int n) {
        const char* p = rest.data();
        const char* const end = p + rest.size();
        int read = 0;
        while (read < n) {
            while (p < end && IsObjBlank(*p)) ++p;
            if (p == end || *p == '#') break;
            p = ReadPlainDecimal(p, end, &out[read]);
            if (!p || (p < end && !IsObjBlank(*p))) return -1;
            ++read;
        }
        return read;
    }

    bool PlainVertex(std::string_view rest) {
        double c[3];
        if (PlainNumbers(rest, c, 3) != 3) return false;
        for (double d : c)
            if (!(std::fabs(d) <= kMaxObjCoordinate)) return false;
        points_.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
        return true;
    }

    bool PlainTexVertex(std::string_view rest, int line) {
        double c[3] = {0.0, 0.0, 0.0};
        if (PlainNumbers(rest, c, 3) <= 0) return false;
        tverts_.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
        doc_.vtLines.push_back(line - 1);
        return true;
    }

    // The usual corner at p, "v", "v/vt", "v//vn" or "v/vt/vn" with plain positive indices of
    // elements already defined and ending at a blank or the end of the line; false (nothing kept)
    // for anything else, which the full checks then read or refuse.
    bool PlainCorner(const char*& p, const char* end) {
        auto index = [&](std::size_t count, int* out) {
            const char* const from = p;
            std::uint32_t x = 0;
            while (p < end && static_cast<unsigned>(*p - '0') < 10) {
                if (p - from >= 9) return false;
                x = x * 10 + static_cast<std::uint32_t>(*p - '0');
                ++p;
            }
            if (p == from || x == 0 || x > count) return false;
            *out = static_cast<int>(x - 1);
            return true;
        };
        auto more = [&] { return p < end && !IsObjBlank(*p); };
        int v = 0, vt = 0, vn = 0;
        bool hasVt = false;
        if (!index(points_.size(), &v)) return false;
        if (more()) {
            if (*p++ != '/') return false;
            if (more() && *p != '/') {
                if (!index(tverts_.size(), &vt)) return false;
                hasVt = true;
            }
            if (more()) {
                if (*p++ != '/' || !index(normals_, &vn) || more()) return false;
            } else if (!hasVt) {
                return false;
            }
        }
        verts_.push_back(v);
        if (hasVt) tvs_.push_back(vt);
        return true;
    }

    // A face line of usual corners that passes every check, read in one pass.
    bool PlainFace(std::string_view rest, int line) {
        verts_.clear();
        tvs_.clear();
        const char* p = rest.data();
        const char* const end = p + rest.size();
        for (;;) {
            while (p < end && IsObjBlank(*p)) ++p;
            if (p == end || *p == '#') break;
            if (!PlainCorner(p, end)) return false;
        }
        if (verts_.size() < 3 || RepeatedVertex(verts_) >= 0 || (!tvs_.empty() && tvs_.size() != verts_.size()))
            return false;
        AddFace(line);
        return true;
    }

    void AddFace(int line) {
        doc_.faces.Add(line - 1, static_cast<int>(verts_.size()));
        faceVerts_.emplace_back(verts_.begin(), verts_.end());
        if (tvs_.empty()) faceTVerts_.insert(faceTVerts_.end(), verts_.size(), -1);
        else faceTVerts_.insert(faceTVerts_.end(), tvs_.begin(), tvs_.end());
        smGroups_.push_back(smGroup_);
        materials_.push_back(material_);
    }

    void ReadFace(ObjTokenReader& tokens, int line) {
        verts_.clear();
        tvs_.clear();
        for (ObjToken t; tokens.Next(&t);) {
            ObjCornerParts parts;
            if (!SplitObjCorner(t.text, &parts)) Fail(line, "malformed corner " + Quote(t.text));
            verts_.push_back(Resolve(parts.v, points_.size(), "vertex", "vertices", line));
            if (parts.hasVt)
                tvs_.push_back(Resolve(parts.vt, tverts_.size(), "texture vertex", "texture vertices", line));
            if (parts.hasVn) Resolve(parts.vn, normals_, "normal", "normals", line);
        }
        if (verts_.size() < 3)
            Fail(line, "a face needs at least 3 corners, this one has " + std::to_string(verts_.size()));
        if (const int twice = RepeatedVertex(verts_); twice >= 0)
            Fail(line, "the face uses vertex " + std::to_string(twice + 1) + " twice");
        if (!tvs_.empty() && tvs_.size() != verts_.size())
            Fail(line, "some corners have texture vertices and some do not");
        AddFace(line);
    }

    const std::string& path_;
    ObjDocument& doc_;
    std::vector<Point3> points_;
    std::vector<UVVert> tverts_;
    std::size_t normals_ = 0;
    std::vector<std::vector<int>> faceVerts_;
    // The vt index of every corner, face after face (one list: no allocation per face); -1 for
    // each corner of a face without vt indices.
    std::vector<int> faceTVerts_;
    std::vector<int> verts_, tvs_;               // the face being read
    std::vector<DWORD> smGroups_;
    std::vector<MtlID> materials_;
    DWORD smGroup_ = 0;
    MtlID material_ = 0;
    std::map<std::string, MtlID, std::less<>> materialIds_;
    std::vector<std::string> mtlLibs_;  // resolved paths in order of naming, each once
};

// Splits the file's bytes at data into lines and hands each to the parser. more(have) waits for
// more than `have` bytes and answers how many there are (at most `have` once there are no more).
template <class More>
void ReadLines(const char* data, More more, ObjText& text, bool bom, Parser& parser, const std::string& path) {
    SplitObjLines(data, bom ? 3 : 0, more, [&](std::size_t from, std::size_t to, ObjLineEnd end) {
        text.start.push_back(static_cast<std::uint32_t>(from));
        text.end.push_back(end);
        if (text.start.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
            throw MeshFileError(path, 0, "the file has too many lines");
        parser.Line(std::string_view(data + from, to - from), static_cast<int>(text.start.size()));
    });
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// ReadObj on the whole file, read before its lines.
ObjDocument ReadWhole(const std::string& path, std::size_t maxBytes) {
    ObjDocument doc;
    doc.path = path;
    auto text = std::make_shared<ObjText>();
    text->bytes = ReadTextFile(path, maxBytes, &text->stamp, &doc.id);
    text->size = text->bytes.size();
    doc.bom = text->bytes.compare(0, 3, kByteOrderMark) == 0;
    doc.lines = ObjLines(text);
    doc.faces = ObjFaces(doc.lines);
    Parser parser(path, doc);
    const std::size_t size = text->size;
    ReadLines(text->bytes.data(), [size](std::size_t) { return size; }, *text, doc.bom, parser, path);
    parser.Finish(doc.lines.size());
    LoadMaterials(doc, parser.Libraries());
    return doc;
}

// ReadObj on a file read by a thread of its own while its lines are read. False when the file's
// size changed meanwhile (it is then to be read again).
bool ReadStreamed(const std::string& path, TextFileStream& stream, ObjDocument& doc) {
    doc.path = path;
    auto text = std::make_shared<ObjText>();
    doc.lines = ObjLines(text);
    doc.faces = ObjFaces(doc.lines);
    Parser parser(path, doc);
    const char* const data = stream.Data();
    doc.bom = stream.WaitBeyond(2) >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0;
    try {
        ReadLines(data, [&stream](std::size_t have) { return stream.WaitBeyond(have); }, *text, doc.bom, parser,
                  path);
    } catch (const MeshFileError&) {
        // A fault of the file further on (a byte no text holds, a failed read) comes first, as it
        // does when the whole file is read before its lines.
        if (!stream.Finish()) return false;
        throw;
    }
    if (!stream.Finish()) return false;
    text->size = stream.Size();
    text->stamp = stream.Stamp();
    doc.id = stream.Id();
    text->block = stream.TakeBlock();
    parser.Finish(doc.lines.size());
    LoadMaterials(doc, parser.Libraries());
    return true;
}

}  // namespace

ObjDocument ReadObj(const std::string& path, std::size_t maxBytes) {
    try {
        // Line positions are 32-bit.
        const std::size_t most = std::min<std::size_t>(maxBytes, std::numeric_limits<std::uint32_t>::max());
        if (const std::unique_ptr<TextFileStream> stream = TextFileStream::Open(path, most)) {
            ObjDocument doc;
            if (ReadStreamed(path, *stream, doc)) return doc;
        }
        return ReadWhole(path, most);
    } catch (const std::bad_alloc&) {
        throw MeshFileError(path, 0, "out of memory while reading the file (it is too large for this machine)");
    }
}

}  // namespace kvhost
