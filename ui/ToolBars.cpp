// Tool bars of the General and Chains rollouts, each with an image list of its own.
#include "ui/ToolBars.h"

#include "sdk/CustomControls.h"
#include "sdk/Gdi.h"
#include "shell/Library.h"

void BuildToolBar(HWND dlg, int toolbarId, int imageBmp, int maskBmp, int capacity,
                  const std::vector<ToolBarButton>& buttons, HIMAGELIST& images) {
    ICustToolbar* tb = GetICustToolbar(GetDlgItem(dlg, toolbarId));
    if (!tb) return;
    HIMAGELIST list = ImageList_Create(24, 23, ILC_MASK, capacity, 0);
    HBITMAP image = LoadBitmap(hInstance, MAKEINTRESOURCE(imageBmp));
    HBITMAP mask = LoadBitmap(hInstance, MAKEINTRESOURCE(maskBmp));
    ImageList_Add(list, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
    tb->SetImage(list);
    // The tool bar no longer draws from the earlier list.
    if (images && images != list) ImageList_Destroy(images);
    images = list;
    for (const ToolBarButton& b : buttons)
        tb->AddTool(ToolButtonItem(CTB_CHECKBUTTON, b.outImage, b.inImage, b.outImage, b.inImage, 24, 23, 24, 23,
                                   b.id, 0, nullptr, 31));
    ReleaseICustToolbar(tb);
}
