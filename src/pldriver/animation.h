// An animated picture of several pages (the frequencies of a sweep): a GIF, which every browser and chat program
// animates, written with giflib.
#pragma once

#include <span>
#include <vector>

#include "display/display_surface.h"

namespace lobeview {

// The pages as one looping animated GIF of 720 x 348, two colours (dark 0, lit 255, as the snapshot's grey), each
// shown delayCentiseconds. A frame after the first holds only the rows and byte columns that changed. Empty when
// pages is empty or memory runs out.
std::vector<unsigned char> encodePagesGif(std::span<const PageBytes> pages, int delayCentiseconds);

// Decodes such a GIF back into the pages its frames show, each frame drawn over the one before (tests); false if it
// is not one of 720 x 348.
bool decodePagesGif(const std::vector<unsigned char>& gif, std::vector<PageBytes>& pages);

}  // namespace lobeview
