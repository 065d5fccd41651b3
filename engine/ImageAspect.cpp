// The image aspect request: width over height of the bitmap on the face's material.
#include "engine/Kelvane.h"
#include "sdk/Material.h"

namespace {

// Width over height of a texture map that is a bitmap texture with a usable bitmap.
bool BitmapAspect(Texmap* t, float& aspect) {
    if (!t || t->ClassID() != BMTEX_CLASS_ID) return false;
    Bitmap* bm = static_cast<BitmapTex*>(t)->GetBitmap(0);
    // An empty bitmap gives no aspect: nothing divided by zero reaches the block.
    if (!bm || bm->Width() == 0 || bm->Height() == 0) return false;
    aspect = static_cast<float>(bm->Width()) / static_cast<float>(bm->Height());
    return true;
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
    if (BitmapAspect(m->GetSubTexmap(1), aspect)) return aspect;
    if (BitmapAspect(m->GetActiveTexmap(), aspect)) return aspect;
    return kProp;
}
