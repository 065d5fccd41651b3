/*
 * Builds one scene material from the materials an OBJ document gathered: a lone material becomes a
 * StdMtl, several become a MultiMtl named after the file's stem. Sub-materials are added in the
 * document's order, so sub-material k matches material id k.
 */
#include "host/ObjMaterials.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace kvhost {

namespace {

// A bitmap side as the host stores it (16 bits): larger images are clamped, not wrapped.
WORD ClampSide(int n) { return static_cast<WORD>(std::clamp(n, 0, int(std::numeric_limits<WORD>::max()))); }

std::unique_ptr<StdMtl> MakeStdMtl(const ObjMaterial& m) {
    auto mtl = std::make_unique<StdMtl>();
    mtl->name = m.name;
    if (!m.imagePath.empty()) {
        auto tex = std::make_unique<BitmapTex>();
        tex->name = std::filesystem::path(m.imagePath).filename().string();
        tex->mapName = m.imagePath;
        // The bitmap is sized only for a found image with positive sides; a width of 70000 becomes
        // 65535.
        if (m.hasImage && m.width > 0 && m.height > 0) tex->SetBitmap(ClampSide(m.width), ClampSide(m.height));
        mtl->SetSubTexmap(StdMtl::ID_DI, std::move(tex));
    }
    return mtl;
}

}  // namespace

std::unique_ptr<Mtl> BuildSceneMaterial(const ObjDocument& doc) {
    if (doc.materials.empty()) return nullptr;
    // A single material needs no Multi/Sub-Object wrapper.
    if (doc.materials.size() == 1) return MakeStdMtl(doc.materials[0]);
    auto multi = std::make_unique<MultiMtl>();
    multi->name = std::filesystem::path(doc.path).stem().string();
    for (const ObjMaterial& m : doc.materials) multi->AddSubMtl(MakeStdMtl(m));
    return multi;
}

}  // namespace kvhost
