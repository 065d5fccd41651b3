// Building a rollout's tool bar of check buttons from a strip of images and its mask.
#pragma once
#include "sdk/WinTypes.h"

#include <vector>

// One check button: its id and the images it shows when out and when pressed.
struct ToolBarButton {
    int id;
    int outImage;
    int inImage;
};

// When dialog item toolbarId of dlg is a tool bar: makes a masked list of 24 x 23 images (room for
// capacity) from bitmaps imageBmp and maskBmp, hands it to the tool bar, destroys the list that
// images held before and keeps the new one there, then appends the buttons. Without a tool bar
// nothing is made and images stays as it is.
void BuildToolBar(HWND dlg, int toolbarId, int imageBmp, int maskBmp, int capacity,
                  const std::vector<ToolBarButton>& buttons, HIMAGELIST& images);
