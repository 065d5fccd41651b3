#include "host/MtlLibraries.h"

#include <stb_image.h>
#include <tiny_obj_loader.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace kvhost {

namespace {

namespace fs = std::filesystem;

// A material as an MTL file defines it, with the folder its image paths are relative to.
struct MtlDefinition {
    tinyobj::material_t material;
    fs::path folder;
};

}  // namespace

void LoadMaterials(ObjDocument& doc, const std::vector<std::string>& libs) {
    std::map<std::string, MtlDefinition> defined;  // the first library that defines a name wins
    bool allRead = true;
    doc.libraries = libs;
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

}  // namespace kvhost
