// Snapshots and dumps of the display pages.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "display/display_surface.h"

namespace lobeview {

// The page as a 720 x 348 1-bit grey PNG, lit 1 (white), dark 0 (black).
std::vector<unsigned char> encodePagePng(const PageBytes& page);
// Decodes such a PNG back into page memory (tests); false if it is not one.
bool decodePagePng(const std::vector<unsigned char>& png, PageBytes& page);

// The PNG of rows that are already filtered (each row led by its filter byte), coded as the snapshot is: every run
// of one byte value a copy of the byte before it, with deflate's fixed codes, which for a picture of a few colours
// is within a fifth of zlib's best at a small part of its work. raw: rawBytes (at least 1) and 8 more readable bytes
// after them; palette: the PLTE chunk's RGB triples, empty for none. Empty when memory ran out.
struct PngLayout {
  int width = 0;
  int height = 0;
  int bitDepth = 1;
  int colourType = 0;  // 0 grey, 3 palette (PNG's numbers)
};
std::vector<unsigned char> encodeRunLengthPng(const unsigned char* raw, std::size_t rawBytes, const PngLayout& layout,
                                              std::span<const unsigned char> palette = {});

// 65,536 bytes: page 0 then page 1.
std::vector<unsigned char> dumpPages(const DisplaySurface& surface);
// 4,000 bytes: the text shadows of page 0 then page 1.
std::vector<unsigned char> dumpTextShadows(const DisplaySurface& surface);

// Writes a whole file as the atomic file writer does: a temporary file beside path, renamed into place. An existing
// path that is not a regular file (a FIFO, a device, a link) is refused. False with the reason in error.
bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

}  // namespace lobeview
