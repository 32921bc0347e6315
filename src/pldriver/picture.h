// Pictures to share: the shown page as the window shows it, in the old monitor's 4:3 shape and the phosphor's
// colour, as an RGB PNG. The raw page snapshot (page_output.h) stays the form tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/picture_scale.h"
#include "display/plot_driver.h"
#include "pldriver/window_driver.h"

namespace lobeview {

struct Rgb {
  std::uint8_t r, g, b;
};

// The colour of a lit pixel; dark pixels are black.
Rgb phosphorColour(Phosphor phosphor);

// How a picture's pixels are stored: 8-bit RGB, or one bit a pixel with a palette of black and the phosphor (coded
// by libpng, as kitty's terminals are sent it), or fewest: a palette of the picture's colours at the least bit depth
// that holds them (a picture of a whole scale: one bit a pixel, coded as the snapshot is; of any other size: the 256
// shades, 8 bits). Every kind decodes to the same RGB pixels.
enum class PictureColours { rgb, twoColourPalette, fewest };

// 720 N across and 522 N down for --scale N, as the window opens.
int pictureWidth(int scale);
int pictureHeight(int scale);

// The page as a PNG of pictureWidth x pictureHeight (options.scale at least 1) in the fewest colours; empty if
// memory ran out.
std::vector<unsigned char> encodePicturePng(const PageBytes& page, const WindowOptions& options);

// The page as a PNG of pictureWidth x pictureHeight (scale at least 1), its pixels stored as colours says, at
// zlib level `level` (1 fastest .. 9 smallest; not for fewest): each page row is made once and filtered against
// the row above for each time it repeats, so that a repeat is all zeros for a run-length coder. Empty if libpng
// failed or memory ran out. With a row range, the picture rows firstRow .. endRow - 1 alone (endRow -1: to the last).
// Precondition: 0 <= firstRow < endRow <= pictureHeight(scale), or endRow -1.
std::vector<unsigned char> encodePicturePng(const PageBytes& page, int scale, Phosphor phosphor, PictureColours colours,
                                            int level, int firstRow = 0, int endRow = -1);

// The page as a PNG of size: scalePage's picture, each grey level the phosphor's colour at that strength, as 8-bit
// RGB or as 8-bit indices into a palette of the 256 shades; at a whole scale the same bytes as encodePicturePng at
// that scale (one bit a pixel for the palette). Empty if libpng failed.
std::vector<unsigned char> encodeSizedPicturePng(const PageBytes& page, PictureSize size, Phosphor phosphor,
                                                 PictureColours colours = PictureColours::fewest, int level = 6);

// "lobeview-YYYYMMDD-HHMMSS.png" for the local time t.
std::string screenshotFileName(std::int64_t t);

}  // namespace lobeview
