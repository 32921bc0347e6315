// Snapshots and dumps of the display pages.
#pragma once

#include <string>
#include <vector>

#include "display/display_surface.h"

namespace lobeview {

// The page as a 720 x 348 1-bit grey PNG, lit 1 (white), dark 0 (black).
std::vector<unsigned char> encodePagePng(const PageBytes& page);
// Decodes such a PNG back into page memory (tests); false if it is not one.
bool decodePagePng(const std::vector<unsigned char>& png, PageBytes& page);

// 65,536 bytes: page 0 then page 1.
std::vector<unsigned char> dumpPages(const DisplaySurface& surface);
// 4,000 bytes: the text shadows of page 0 then page 1.
std::vector<unsigned char> dumpTextShadows(const DisplaySurface& surface);

// Writes a whole file as the atomic file writer does: a temporary file beside path, renamed into place. An existing
// path that is not a regular file (a FIFO, a device, a link) is refused. False with the reason in error.
bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

}  // namespace lobeview
