// Readers of the picture files the module embeds: BMP bitmaps and CUR cursors. Each checks every
// size and offset against the data and answers false with a reason instead of reading past it.
#pragma once
#include "sdk/Resources.h"

#include <cstddef>
#include <string>

// A BMP file (uncompressed; 1, 8 or 24 bits a pixel). 1-bit pixels become 0 for a dark palette
// colour and 1 for a light one; 8-bit pixels keep their index and the palette.
bool ReadBmpFile(const unsigned char* data, std::size_t size, BitmapResource& out, std::string& error);

// A CUR file's first image: a two-colour picture (1 where its palette colour is light) and its
// transparency mask, with the hot spot of its directory entry.
bool ReadCurFile(const unsigned char* data, std::size_t size, CursorResource& out, std::string& error);
