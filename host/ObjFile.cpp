#include "host/ObjFile.h"

#include "host/AtomicWrite.h"

#include <stb_image.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>

namespace kvhost {

namespace {

std::string Where(const std::string& file, int line, const std::string& message) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

}  // namespace

MeshFileError::MeshFileError(std::string f, int l, std::string m)
    : std::runtime_error(Where(f, l, m)), file(std::move(f)), line(l), message(std::move(m)) {}

namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

struct Token {
    std::string_view text;
    std::size_t offset;
};

// The whitespace-separated tokens of a line up to a token that starts a comment ('#').
std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

// The line after its keyword, without surrounding whitespace (names may hold spaces).
std::string RestAfterKeyword(std::string_view line, const Token& keyword) {
    std::string_view rest = line.substr(keyword.offset + keyword.text.size());
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    return std::string(rest);
}

// Quotes a token for a message, cut short and with control bytes shown as '?'.
std::string Quote(std::string_view s) {
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < 40; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (s.size() > 40) out += "...";
    return out + "'";
}

// A finite single-precision number, or a message saying what is wrong with the text.
std::optional<float> ParseFloat(std::string_view s, std::string* why) {
    std::string_view body = s;
    if (body.size() > 1 && body[0] == '+' && body[1] != '-' && body[1] != '+') body.remove_prefix(1);
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), d);
    if (ec == std::errc::result_out_of_range) {
        *why = "the number " + Quote(s) + " is out of range";
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != body.data() + body.size()) {
        *why = "malformed number " + Quote(s);
        return std::nullopt;
    }
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) {
        *why = "the number " + Quote(s) + " is not a finite single-precision number";
        return std::nullopt;
    }
    return f;
}

// A face corner split at its slashes: "v", "v/vt", "v//vn" or "v/vt/vn".
struct CornerParts {
    std::string_view v, vt, vn;
    bool hasVt = false, hasVn = false;
};

bool SplitCorner(std::string_view c, CornerParts* out) {
    const std::size_t s1 = c.find('/');
    out->v = c.substr(0, s1);
    if (s1 == std::string_view::npos) return !out->v.empty();
    const std::size_t s2 = c.find('/', s1 + 1);
    if (s2 == std::string_view::npos) {
        out->vt = c.substr(s1 + 1);
        out->hasVt = true;
        return !out->v.empty() && !out->vt.empty();
    }
    if (c.find('/', s2 + 1) != std::string_view::npos) return false;
    out->vt = c.substr(s1 + 1, s2 - s1 - 1);
    out->hasVt = !out->vt.empty();
    out->vn = c.substr(s2 + 1);
    out->hasVn = true;
    return !out->v.empty() && !out->vn.empty();
}

// A vertex a face lists twice, or -1.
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
        const std::vector<Token> t = Tokens(text);
        if (t.empty()) return;
        const std::string_view key = t[0].text;
        if (key == "v") ReadVertex(t, line);
        else if (key == "vt") ReadTexVertex(t, line);
        else if (key == "vn") ++normals_;
        else if (key == "f") ReadFace(t, line);
        else if (key == "s") ReadSmoothing(t, line);
        else if (key == "usemtl") UseMaterial(RestAfterKeyword(text, t[0]), line);
        else if (key == "mtllib") AddLibraries(t);
    }

    // Builds the mesh and its channel 1 from what was read.
    void Finish() {
        if (faceVerts_.empty())
            Fail(0, doc_.lines.empty() ? "no faces: the file is empty" : "no faces: the file has no 'f' line");
        MeshBuildError err;
        if (!doc_.mesh.Build(points_, faceVerts_, &err)) {
            const bool known = err.face >= 0 && err.face < static_cast<int>(doc_.faces.size());
            Fail(known ? doc_.faces[err.face].line + 1 : 0, known ? OverSharedEdge(err.face) : err.message);
        }
        for (int i = 0; i < doc_.mesh.FNum(); ++i) {
            doc_.mesh.f[i].smGroup = smGroups_[i];
            doc_.mesh.f[i].material = materials_[i];
        }
        doc_.mesh.SetMapNum(2);
        if (tverts_.empty()) return;
        MNMap& map = doc_.mesh.m[1];
        map.v = tverts_;
        const int blank = static_cast<int>(tverts_.size());  // the (0, 0, 0) vertex of faces without vt
        bool blankUsed = false;
        map.f.resize(faceVerts_.size());
        for (std::size_t i = 0; i < faceVerts_.size(); ++i) {
            MNMapFace& mf = map.f[i];
            mf.deg = static_cast<int>(faceVerts_[i].size());
            if (faceTVerts_[i].empty()) {
                mf.tv.assign(faceVerts_[i].size(), blank);
                blankUsed = true;
            } else {
                mf.tv = faceTVerts_[i];
            }
        }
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

    void ReadVertex(const std::vector<Token>& t, int line) {
        if (t.size() < 4) Fail(line, "a vertex needs 3 coordinates, this one has " + std::to_string(t.size() - 1));
        float c[3];
        for (int i = 0; i < 3; ++i) {
            std::string why;
            const std::optional<float> f = ParseFloat(t[i + 1].text, &why);
            if (!f) Fail(line, "vertex: " + why);
            c[i] = *f;
        }
        points_.emplace_back(c[0], c[1], c[2]);
    }

    void ReadTexVertex(const std::vector<Token>& t, int line) {
        if (t.size() < 2) Fail(line, "a texture vertex needs at least a u coordinate");
        float c[3] = {0.0f, 0.0f, 0.0f};
        for (std::size_t i = 0; i < 3 && i + 1 < t.size(); ++i) {
            std::string why;
            const std::optional<float> f = ParseFloat(t[i + 1].text, &why);
            if (!f) Fail(line, "texture vertex: " + why);
            c[i] = *f;
        }
        tverts_.emplace_back(c[0], c[1], c[2]);
        doc_.vtLines.push_back(line - 1);
    }

    void ReadSmoothing(const std::vector<Token>& t, int line) {
        if (t.size() < 2) Fail(line, "a smoothing group needs a number or 'off'");
        const std::string_view arg = t[1].text;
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

    void UseMaterial(std::string name, int line) {
        if (name.empty()) Fail(line, "usemtl needs a material name");
        auto it = materialIds_.find(name);
        if (it == materialIds_.end()) {
            constexpr std::size_t kMaxIds = std::size_t(std::numeric_limits<MtlID>::max()) + 1;
            if (materialIds_.size() >= kMaxIds) Fail(line, "more than " + std::to_string(kMaxIds) + " materials");
            it = materialIds_.emplace(name, static_cast<MtlID>(materialIds_.size())).first;
            ObjMaterial m;
            m.name = std::move(name);
            doc_.materials.push_back(std::move(m));
        }
        material_ = it->second;
    }

    void AddLibraries(const std::vector<Token>& t) {
        const fs::path dir = fs::path(path_).parent_path();
        for (std::size_t i = 1; i < t.size(); ++i) {
            const std::string lib = (dir / fs::path(std::string(t[i].text))).string();
            if (std::find(mtlLibs_.begin(), mtlLibs_.end(), lib) == mtlLibs_.end()) mtlLibs_.push_back(lib);
        }
    }

    // The 0-based element an index of a corner names; count elements of its kind are defined so far.
    int Resolve(std::string_view text, std::size_t count, const char* kind, const char* kinds, int line) const {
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

    void ReadFace(const std::vector<Token>& t, int line) {
        ObjFaceLine fl;
        fl.line = line - 1;
        std::vector<int> verts, tvs;
        for (std::size_t i = 1; i < t.size(); ++i) {
            const std::string_view c = t[i].text;
            CornerParts parts;
            if (!SplitCorner(c, &parts)) Fail(line, "malformed corner " + Quote(c));
            verts.push_back(Resolve(parts.v, points_.size(), "vertex", "vertices", line));
            if (parts.hasVt) tvs.push_back(Resolve(parts.vt, tverts_.size(), "texture vertex", "texture vertices", line));
            if (parts.hasVn) Resolve(parts.vn, normals_, "normal", "normals", line);
            fl.corners.push_back({std::string(c), t[i].offset});
        }
        if (verts.size() < 3)
            Fail(line, "a face needs at least 3 corners, this one has " + std::to_string(verts.size()));
        if (const int twice = RepeatedVertex(verts); twice >= 0)
            Fail(line, "the face uses vertex " + std::to_string(twice + 1) + " twice");
        if (!tvs.empty() && tvs.size() != verts.size()) Fail(line, "some corners have texture vertices and some do not");
        doc_.faces.push_back(std::move(fl));
        faceVerts_.push_back(std::move(verts));
        faceTVerts_.push_back(std::move(tvs));
        smGroups_.push_back(smGroup_);
        materials_.push_back(material_);
    }

    const std::string& path_;
    ObjDocument& doc_;
    std::vector<Point3> points_;
    std::vector<UVVert> tverts_;
    std::size_t normals_ = 0;
    std::vector<std::vector<int>> faceVerts_;
    std::vector<std::vector<int>> faceTVerts_;  // empty for a face without vt indices
    std::vector<DWORD> smGroups_;
    std::vector<MtlID> materials_;
    DWORD smGroup_ = 0;
    MtlID material_ = 0;
    std::map<std::string, MtlID> materialIds_;
    std::vector<std::string> mtlLibs_;  // resolved paths in order of naming, each once
};

// A material as an MTL file defines it, with the folder its image paths are relative to.
struct MtlDefinition {
    tinyobj::material_t material;
    fs::path folder;
};

// Reads the material libraries and fills in the images of doc's materials; every missing or
// unreadable file becomes a warning.
void LoadMaterials(ObjDocument& doc, const std::vector<std::string>& libs) {
    std::map<std::string, MtlDefinition> defined;  // the first library that defines a name wins
    bool allRead = true;
    for (const std::string& lib : libs) {
        std::error_code ec;
        std::ifstream in;
        if (fs::is_regular_file(lib, ec)) in.open(lib, std::ios::binary);
        if (!in.is_open()) {
            doc.warnings.push_back(ShortName(lib) + ": cannot open the material library");
            allRead = false;
            continue;
        }
        std::map<std::string, int> ids;
        std::vector<tinyobj::material_t> mats;
        std::string warn, err;
        tinyobj::LoadMtl(&ids, &mats, &in, &warn, &err);
        std::istringstream lines(warn + "\n" + err);
        for (std::string w; std::getline(lines, w);)
            if (!w.empty()) doc.warnings.push_back(ShortName(lib) + ": " + ShortName(w, 200));
        for (const auto& [name, index] : ids)
            if (index >= 0 && index < static_cast<int>(mats.size()))
                defined.emplace(name, MtlDefinition{mats[index], fs::path(lib).parent_path()});
    }
    for (ObjMaterial& m : doc.materials) {
        const auto it = defined.find(m.name);
        if (it == defined.end()) {
            if (allRead)
                doc.warnings.push_back(doc.path + ": material '" + ShortName(m.name) +
                                       "' is not defined in any material library");
            continue;
        }
        const std::string& tex = it->second.material.diffuse_texname;
        if (tex.empty()) continue;
        m.imagePath = (it->second.folder / fs::path(tex)).string();
        std::error_code ec;
        if (!fs::is_regular_file(m.imagePath, ec)) {
            doc.warnings.push_back(ShortName(m.imagePath) + ": cannot open the image of material '" + ShortName(m.name) +
                                   "'");
            continue;
        }
        int w = 0, h = 0, comp = 0;
        if (!stbi_info(m.imagePath.c_str(), &w, &h, &comp) || w <= 0 || h <= 0) {
            const char* why = stbi_failure_reason();
            doc.warnings.push_back(ShortName(m.imagePath) + ": cannot read the size of the image of material '" +
                                   ShortName(m.name) + "'" + (why ? std::string(" (") + why + ")" : std::string()));
            continue;
        }
        m.width = w;
        m.height = h;
        m.hasImage = true;
    }
}

// Bytes a text file may not hold: NUL and the control bytes other than TAB, LF, FF and CR.
bool IsNonTextByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F;
}

// The 1-based line that byte offset `at` of content lies on (lines end at LF, CR LF or CR).
int LineAt(std::string_view content, std::size_t at) {
    long long line = 1;
    for (std::size_t i = 0; i < at && i < content.size(); ++i)
        if (content[i] == '\n' || (content[i] == '\r' && (i + 1 >= content.size() || content[i + 1] != '\n'))) ++line;
    return static_cast<int>(std::min<long long>(line, std::numeric_limits<int>::max()));
}

std::string Hex2(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

// The whole file, or a MeshFileError saying why it cannot be read: it cannot be opened, it is
// larger than maxBytes, or it holds a byte no text file holds (reading stops there, so an endless
// binary stream such as /dev/zero is refused at once).
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw MeshFileError(path, 0, "cannot read the file: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw MeshFileError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
    std::string content;
    std::vector<char> buf(std::size_t(1) << 20);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::size_t n = static_cast<std::size_t>(in.gcount());
        if (n == 0) break;
        const std::size_t from = content.size();
        if (n > maxBytes - std::min(maxBytes, from))
            throw MeshFileError(path, 0, "the file is too large (more than " + std::to_string(maxBytes) +
                                             " bytes, the most an OBJ file may have here)");
        content.append(buf.data(), n);
        for (std::size_t i = from; i < content.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(content[i]);
            if (IsNonTextByte(c))
                throw MeshFileError(path, LineAt(content, i), "not an OBJ text file (it holds the byte " + Hex2(c) + ")");
        }
    }
    if (in.bad()) throw MeshFileError(path, 0, "cannot read the file");
    return content;
}

// A texture vertex's value as a map key: the bits of each coordinate, with -0 counted as 0.
std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> ValueKey(const UVVert& p) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f == 0.0f ? 0.0f : f); };
    return {bits(p.x), bits(p.y), bits(p.z)};
}

std::string FormatTexVertex(const UVVert& p) {
    // The shortest text that reads back as the same float.
    auto num = [](float f) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, f == 0.0f ? 0.0f : f);
        return std::string(buf, r.ptr);
    };
    std::string s = "vt " + num(p.x) + " " + num(p.y);
    if (p.z != 0.0f) s += " " + num(p.z);
    return s;
}

}  // namespace

std::string ShortName(const std::string& name, std::size_t most) {
    std::size_t keep = std::min(name.size(), most);
    // Not in the middle of a UTF-8 sequence when the name is cut.
    if (keep < name.size())
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    std::string out;
    for (std::size_t i = 0; i < keep; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (keep < name.size()) out += "... (" + std::to_string(name.size()) + " bytes)";
    return out;
}

ObjDocument ReadObj(const std::string& path, std::size_t maxBytes) {
    try {
        ObjDocument doc;
        doc.path = path;
        const std::string content = ReadWholeFile(path, maxBytes);
        Parser parser(path, doc);
        std::size_t start = 0;
        if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            doc.bom = true;
            start = 3;
        }
        while (start < content.size()) {
            std::size_t end = content.find_first_of("\r\n", start);
            std::size_t next = end + 1;
            ObjLineEnd lineEnd = ObjLineEnd::LF;
            if (end == std::string::npos) {
                end = next = content.size();
                lineEnd = ObjLineEnd::None;
            } else if (content[end] == '\r') {
                const bool crlf = end + 1 < content.size() && content[end + 1] == '\n';
                lineEnd = crlf ? ObjLineEnd::CRLF : ObjLineEnd::CR;
                next = end + (crlf ? 2 : 1);
            }
            const std::string_view text(content.data() + start, end - start);
            doc.lines.emplace_back(text);
            doc.lineEnds.push_back(lineEnd);
            if (doc.lines.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
                throw MeshFileError(path, 0, "the file has too many lines");
            parser.Line(text, static_cast<int>(doc.lines.size()));
            start = next;
        }
        parser.Finish();
        LoadMaterials(doc, parser.Libraries());
        return doc;
    } catch (const std::bad_alloc&) {
        throw MeshFileError(path, 0, "out of memory while reading the file (it is too large for this machine)");
    }
}

namespace {

const char* EndText(ObjLineEnd e) {
    switch (e) {
    case ObjLineEnd::None: return "";
    case ObjLineEnd::LF: return "\n";
    case ObjLineEnd::CRLF: return "\r\n";
    case ObjLineEnd::CR: return "\r";
    }
    return "\n";
}

}  // namespace

std::string BuildObjText(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath) {
    auto fail = [&](const std::string& message) { throw MeshFileError(outPath, 0, message); };
    const int numFaces = static_cast<int>(doc.faces.size());
    if (result.FNum() != numFaces)
        fail("the mesh has " + std::to_string(result.FNum()) + " faces but " + doc.path + " has " +
             std::to_string(numFaces));
    const std::string noData = "channel " + std::to_string(channel) + " holds no coordinates";
    const MNMap* map = result.M(channel);
    if (!map) fail(noData);

    // The distinct coordinates the written faces use, numbered in order of first use.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, int> numberOf;
    std::vector<UVVert> values;
    std::vector<std::vector<int>> faceVt(numFaces);
    for (int i = 0; i < numFaces; ++i) {
        const MNFace& face = result.f[i];
        if (face.GetFlag(MN_DEAD)) continue;
        if (face.deg != static_cast<int>(doc.faces[i].corners.size()))
            fail("face " + std::to_string(i) + " has " + std::to_string(face.deg) + " corners in the mesh but " +
                 std::to_string(doc.faces[i].corners.size()) + " in " + doc.path);
        if (i >= map->FNum()) fail(noData);
        const MNMapFace& mf = map->f[i];
        if (mf.deg != face.deg || static_cast<int>(mf.tv.size()) != face.deg) fail(noData);
        for (int t : mf.tv) {
            if (t < 0 || t >= map->VNum())
                fail("channel " + std::to_string(channel) + ": face " + std::to_string(i) + " uses map vertex " +
                     std::to_string(t) + ", which does not exist");
            const UVVert& p = map->v[t];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                fail("channel " + std::to_string(channel) + ": face " + std::to_string(i) +
                     " has a coordinate that is not a finite number");
            const auto [it, added] = numberOf.emplace(ValueKey(p), static_cast<int>(values.size()));
            if (added) values.push_back(p);
            faceVt[i].push_back(it->second + 1);
        }
    }

    const std::size_t numLines = doc.lines.size();
    std::vector<int> faceOfLine(numLines, -1);
    std::vector<char> isVt(numLines, 0);
    std::size_t insertAt = numLines;  // new vt lines go at the first vt line or first face, whichever is first
    for (int i = 0; i < numFaces; ++i) {
        const std::size_t li = static_cast<std::size_t>(doc.faces[i].line);
        if (doc.faces[i].line < 0 || li >= numLines) fail("face " + std::to_string(i) + " names no line of " + doc.path);
        faceOfLine[li] = i;
        insertAt = std::min(insertAt, li);
    }
    for (int li : doc.vtLines) {
        if (li < 0 || static_cast<std::size_t>(li) >= numLines) continue;
        isVt[li] = 1;
        insertAt = std::min(insertAt, static_cast<std::size_t>(li));
    }

    // Each line keeps its own end; new vt lines take the end of the first vt line, else of the first
    // line (LF when that line has none, being the last).
    auto endOf = [&](std::size_t li) { return li < doc.lineEnds.size() ? doc.lineEnds[li] : ObjLineEnd::LF; };
    ObjLineEnd newEnd = ObjLineEnd::None;
    if (!doc.vtLines.empty()) newEnd = endOf(static_cast<std::size_t>(doc.vtLines.front()));
    if (newEnd == ObjLineEnd::None && numLines > 0) newEnd = endOf(0);
    if (newEnd == ObjLineEnd::None) newEnd = ObjLineEnd::LF;

    std::string out;
    if (doc.bom) out += "\xEF\xBB\xBF";
    for (std::size_t li = 0; li <= numLines; ++li) {
        if (li == insertAt)
            for (const UVVert& p : values) out += FormatTexVertex(p) + EndText(newEnd);
        if (li == numLines) break;
        if (isVt[li]) continue;
        const std::string& line = doc.lines[li];
        const int fi = faceOfLine[li];
        if (fi < 0) {
            out += line;
            out += EndText(endOf(li));
            continue;
        }
        if (result.f[fi].GetFlag(MN_DEAD)) continue;
        // Only the corner tokens change; the text around them stays as written.
        std::size_t pos = 0;
        const std::vector<ObjCorner>& corners = doc.faces[fi].corners;
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const ObjCorner& corner = corners[c];
            CornerParts parts;
            if (corner.offset < pos || line.compare(corner.offset, corner.token.size(), corner.token) != 0 ||
                !SplitCorner(corner.token, &parts))
                fail("face " + std::to_string(fi) + " does not match its line in " + doc.path);
            out.append(line, pos, corner.offset - pos);
            out += parts.v;
            out += '/';
            out += std::to_string(faceVt[fi][c]);
            if (parts.hasVn) {
                out += '/';
                out += parts.vn;
            }
            pos = corner.offset + corner.token.size();
        }
        out.append(line, pos, std::string::npos);
        out += EndText(endOf(li));
    }
    return out;
}

void WriteObj(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath) {
    WriteFileAtomically(outPath, BuildObjText(doc, result, channel, outPath));
}
}  // namespace kvhost
