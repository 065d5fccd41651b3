// Image lists: images of one size holding real pixels, cut from bitmap strips with their masks.
#include "Gdi.h"

#include "GdiObjects.h"

#include <cstdint>
#include <map>

namespace {

// Each image is cx * cy pixels in 0xAARRGGBB, row by row.
struct ImageList {
    int cx = 0, cy = 0;
    UINT flags = 0;
    std::vector<std::vector<std::uint32_t>> images;
};

// Handles count up from 0x70000 and are never reused.
struct Registry {
    std::uintptr_t next = 0x70000;
    std::map<std::uintptr_t, ImageList> lists;
};

Registry& Reg() {
    static Registry r;
    return r;
}

ImageList* Find(HIMAGELIST h) {
    auto& l = Reg().lists;
    auto it = l.find(reinterpret_cast<std::uintptr_t>(h));
    return it == l.end() ? nullptr : &it->second;
}

}  // namespace

// The initial and grow sizes are ignored. A non-positive width or height answers null.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    Registry& r = Reg();
    const std::uintptr_t id = r.next++;
    r.lists[id] = ImageList{cx, cy, flags, {}};
    return reinterpret_cast<HIMAGELIST>(id);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    return Reg().lists.erase(reinterpret_cast<std::uintptr_t>(list)) ? TRUE : FALSE;
}

// Cuts width / cx images and drops the remainder: a 50-wide strip with cx 16 gives 3 images and
// leaves 2 columns unused. A strip narrower than cx answers -1. Rows below the bitmap's height
// stay 0, which is transparent.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = Find(list);
    const BitmapResource* bmp = BitmapOfHandle(image);
    if (!l || !bmp || bmp->width < l->cx) return -1;
    // A mask pixel that is set (white) leaves the image transparent there.
    const BitmapResource* m = (l->flags & ILC_MASK) ? BitmapOfHandle(mask) : nullptr;
    const int first = static_cast<int>(l->images.size());
    const int count = bmp->width / l->cx;
    for (int k = 0; k < count; ++k) {
        std::vector<std::uint32_t> px(static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy), 0u);
        for (int y = 0; y < l->cy && y < bmp->height; ++y)
            for (int x = 0; x < l->cx; ++x) {
                const int sx = k * l->cx + x;
                // Only the colour bits of the mask count. A stale mask handle, or a list without
                // ILC_MASK, masks nothing.
                const bool clear = m && (BitmapPixel(*m, sx, y) & 0x00FFFFFFu) != 0;
                if (!clear) px[static_cast<size_t>(y) * l->cx + x] = 0xFF000000u | BitmapPixel(*bmp, sx, y);
            }
        l->images.push_back(std::move(px));
    }
    return first;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    ImageList* l = Find(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    ImageList* l = Find(list);
    if (!l) return FALSE;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return TRUE;
}

int ImageListsAlive() { return static_cast<int>(Reg().lists.size()); }

// Answers a copy of the image.
std::vector<std::uint32_t> ImageList_GetPixels(HIMAGELIST list, int index) {
    ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return {};
    return l->images[index];
}
