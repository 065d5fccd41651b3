// The module's cursors and tool-bar bitmaps, read from the embedded picture files by resource id.
#pragma once
#include "sdk/Resources.h"

#include <map>
#include <string>
#include <vector>

struct PictureResources {
    std::map<int, CursorResource> cursors;
    std::map<int, BitmapResource> bitmaps;
    std::vector<std::string> errors;  // one line per file that is missing or unreadable
};

PictureResources BuildPictureResources();
