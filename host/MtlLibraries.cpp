#include "host/MtlLibraries.h"

#include "host/TextFileRead.h"

#include <stb_image.h>
#include <tiny_obj_loader.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

// A material as an MTL file defines it, with the folder its image paths are relative to.
struct MtlDefinition {
    tinyobj::material_t material;
    fs::path folder;
};

// The statements of an MTL file that name an image (their options come before the name).
constexpr std::string_view kTextureKeys[] = {"map_Ka", "map_Kd", "map_Ks", "map_Ns",   "map_d",    "bump",
                                             "map_bump", "map_Bump", "disp", "map_disp", "map_Disp", "decal",
                                             "refl",   "norm",   "map_Pr", "map_Pm",   "map_Ps",   "map_Ke"};

// The text of an MTL file, read under the OBJ reader's rules (a byte-order mark skipped), with the
// file as it was opened; none when it is missing or not a regular file (a warning, not an error).
// Throws MeshFileError for a file too large or holding a byte no text holds.
std::optional<std::string> ReadMtlText(const std::string& path, FileId* id) {
    // Opened without waiting, so that a FIFO in a library's place cannot hold the run.
    FileDescriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    *id = IdOf(st);
    std::string text = ReadTextDescriptor(file.fd, path, kMaxMtlFileBytes, "MTL");
    // A UTF-8 byte-order mark is no part of the first statement, as in an OBJ file.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// Whether a word of a texture statement is a number (an option's argument).
bool IsNumber(std::string_view word) {
    double v = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data() + (word.size() > 1 && word[0] == '+'), end, v);
    return ec == std::errc() && ptr == end;
}

// The file a texture statement names, after its options (statement: the text after the keyword):
// the rest of the line, as the material parser takes it. Options take the arguments the format
// gives them; an optional number that is not there is not taken from the name.
std::string_view TextureName(std::string_view statement) {
    struct Option {
        std::string_view name;
        int words;     // arguments it may take
        bool numbers;  // numbers only, each optional (else one word of any kind)
    };
    static constexpr Option kOptions[] = {
        {"-blendu", 1, false}, {"-blendv", 1, false}, {"-cc", 1, false},        {"-clamp", 1, false},
        {"-bm", 1, true},      {"-boost", 1, true},   {"-texres", 1, true},     {"-mm", 2, true},
        {"-o", 3, true},       {"-s", 3, true},       {"-t", 3, true},          {"-imfchan", 1, false},
        {"-type", 1, false},   {"-colorspace", 1, false},
    };
    std::size_t at = 0;
    // The next word at or after `at` (empty at the end); *from receives where it starts.
    const auto next = [&](std::size_t* from) {
        const std::size_t begin = statement.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos) return std::string_view();
        const std::size_t end = std::min(statement.find_first_of(" \t", begin), statement.size());
        *from = begin;
        return statement.substr(begin, end - begin);
    };
    for (;;) {
        std::size_t begin = 0;
        const std::string_view word = next(&begin);
        if (word.empty()) return {};
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (word == o.name) option = &o;
        if (!option) return statement.substr(begin);
        at = begin + word.size();
        for (int k = 0; k < option->words; ++k) {
            std::size_t argBegin = 0;
            const std::string_view arg = next(&argBegin);
            if (arg.empty() || (option->numbers && !IsNumber(arg))) break;
            at = argBegin + arg.size();
        }
    }
}

// Every file a texture statement of the MTL text names, resolved against folder. Lines are split
// and trimmed as the material parser splits and trims them.
std::vector<std::string> NamedImages(const std::string& text, const fs::path& folder) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        std::string_view line = std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        for (const std::string_view key : kTextureKeys) {
            if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 ||
                (line[key.size()] != ' ' && line[key.size()] != '\t'))
                continue;
            const std::string_view name = TextureName(line.substr(key.size() + 1));
            if (!name.empty()) names.push_back((folder / fs::path(std::string(name))).string());
            break;
        }
    }
    return names;
}

// Records a named image that is a regular file now (looked up by its path, never opened).
void SeeNamedImage(ObjDocument& doc, const std::string& path) {
    for (const ObjFileSeen& s : doc.seen)
        if (s.path == path && std::strcmp(s.role, "the image") == 0) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) doc.seen.push_back({path, "the image", IdOf(st)});
}

// Reads the size of a material's image into m; a warning when it cannot. The image is opened once,
// and recorded as it was opened.
void ReadImageSize(ObjDocument& doc, ObjMaterial& m) {
    const int fd = ::open(m.imagePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) doc.seen.push_back({m.imagePath, "the image", IdOf(st)});
    std::FILE* f = regular ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) ::close(fd);
        doc.warnings.push_back(ShortName(m.imagePath) + ": cannot open the image of material '" + ShortName(m.name) +
                               "'");
        return;
    }
    int w = 0, h = 0, comp = 0;
    const bool known = stbi_info_from_file(f, &w, &h, &comp) && w > 0 && h > 0;
    std::fclose(f);
    if (!known) {
        const char* why = stbi_failure_reason();
        doc.warnings.push_back(ShortName(m.imagePath) + ": cannot read the size of the image of material '" +
                               ShortName(m.name) + "'" + (why ? std::string(" (") + why + ")" : std::string()));
        return;
    }
    m.width = w;
    m.height = h;
    m.hasImage = true;
}

}  // namespace

void LoadMaterials(ObjDocument& doc, const std::vector<std::string>& libs) {
    std::map<std::string, MtlDefinition> defined;  // the first library that defines a name wins
    bool allRead = true;
    for (const std::string& lib : libs) {
        FileId id;
        std::optional<std::string> text = ReadMtlText(lib, &id);
        if (!text) {
            doc.warnings.push_back(ShortName(lib) + ": cannot open the material library");
            allRead = false;
            continue;
        }
        doc.seen.push_back({lib, "the material library", id});
        const fs::path folder = fs::path(lib).parent_path();
        for (const std::string& image : NamedImages(*text, folder)) SeeNamedImage(doc, image);
        std::map<std::string, int> ids;
        std::vector<tinyobj::material_t> mats;
        std::string warn, err;
        std::istringstream in(std::move(*text));
        tinyobj::LoadMtl(&ids, &mats, &in, &warn, &err);
        std::istringstream lines(warn + "\n" + err);
        for (std::string w; std::getline(lines, w);)
            if (!w.empty()) doc.warnings.push_back(ShortName(lib) + ": " + ShortName(w, 200));
        for (const auto& [name, index] : ids)
            if (index >= 0 && index < static_cast<int>(mats.size()))
                defined.emplace(name, MtlDefinition{mats[index], folder});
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
        ReadImageSize(doc, m);
    }
}

}  // namespace kvhost
