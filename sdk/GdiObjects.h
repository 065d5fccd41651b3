// Inside the SDK only: what the drawing calls share about bitmaps and pens by handle.
#pragma once
#include "Resources.h"

// The pixels of a loaded bitmap, or null for a stale handle.
const BitmapResource* BitmapOfHandle(HBITMAP bmp);
// A pen's style and colour (stock pens included); false for a handle that is no pen.
bool PenOfHandle(HGDIOBJ pen, int* style, COLORREF* color);
