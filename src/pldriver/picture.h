// Pictures to share: the shown page as the window shows it, in the old monitor's 4:3 shape and the phosphor's
// colour, as an RGB PNG. The raw page snapshot (page_output.h) stays the form tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/plot_driver.h"
#include "pldriver/window_driver.h"

namespace lobeview {

struct Rgb {
  std::uint8_t r, g, b;
};

// The colour of a lit pixel; dark pixels are black.
Rgb phosphorColour(Phosphor phosphor);

// 720 N across and 522 N down for --scale N, as the window opens.
int pictureWidth(int scale);
int pictureHeight(int scale);

// Picture row y shows page row y * 348 / (522 N), rounded down: each page row 1.5 N times on average, the rows
// repeated just as the window's nearest-neighbour stretch repeats them. Precondition: 0 <= y < pictureHeight.
int pageRowOfPictureRow(int y, int scale);

// The page as an 8-bit RGB PNG of pictureWidth x pictureHeight (options.scale at least 1); empty if libpng failed.
std::vector<unsigned char> encodePicturePng(const PageBytes& page, const WindowOptions& options);

// "lobeview-YYYYMMDD-HHMMSS.png" for the local time t.
std::string screenshotFileName(std::int64_t t);

}  // namespace lobeview
