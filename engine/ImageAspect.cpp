// The image aspect request: width over height of the bitmap on the face's material.
#include "engine/Kelvane.h"
#include "sdk/Material.h"

namespace {

enum class Found { None, Empty, Aspect };

// Width over height of a texture map that is a bitmap texture with a bitmap. A bitmap of width or
// height 0 is found but gives no aspect: nothing divided by zero reaches the block.
Found BitmapAspect(Texmap* t, float& aspect) {
    if (!t || t->ClassID() != BMTEX_CLASS_ID) return Found::None;
    Bitmap* bm = static_cast<BitmapTex*>(t)->GetBitmap(0);
    if (!bm) return Found::None;
    if (bm->Width() == 0 || bm->Height() == 0) return Found::Empty;
    aspect = static_cast<float>(bm->Width()) / static_cast<float>(bm->Height());
    return Found::Aspect;
}

}  // namespace

float Kelvane::GetImageAspect(int materialId) {
    Mtl* m = node ? node->GetMtl() : nullptr;
    if (!m) return 1.0f;
    if (m->ClassID() == MULTIMTL_CLASS_ID) {
        const int k = m->NumSubMtls();
        m = k > 0 ? m->GetSubMtl(materialId % k) : nullptr;
        if (!m) return kProp;
    }
    return GetMtlAspect(m);
}

float Kelvane::GetMtlAspect(Mtl* m) {
    float aspect = kProp;
    Found found = BitmapAspect(m->GetSubTexmap(1), aspect);
    if (found == Found::None) found = BitmapAspect(m->GetActiveTexmap(), aspect);
    return found == Found::Aspect ? aspect : kProp;
}
