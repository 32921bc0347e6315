// The page as a picture of any size, one scaler for every front end (the window, the web canvas, terminal
// pictures, --picture): grey levels of coverage, 0 dark and 255 lit, which the front end colours with its phosphor.
//
// The picture keeps the old monitor's 4:3 shape: at whole scale N it is 720 N across and 522 N down, each page
// column N times and each page row 1.5 N times on average (pageRowOfPictureRow). Any other size is an area average,
// so that no page column or row is ever dropped: below scale 1 straight from the page (each page pixel a 1 x 1.5
// box), above it from the picture of the largest whole scale that fits, so strokes of one glyph stay as wide as
// those of the next and only their edges turn grey.
//
// Everything is whole-number arithmetic, so native and web builds give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "display/page_layout.h"

namespace lobeview {

inline constexpr int kPictureWidthAtOne = 720;   // the picture at scale 1
inline constexpr int kPictureHeightAtOne = 522;  // 348 rows, 1.5 times each

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Picture row y at whole scale N shows page row y * 348 / (522 N), rounded down. Precondition: scale >= 1,
// 0 <= y < 522 scale.
constexpr int pageRowOfPictureRow(int y, int scale) { return y * 2 / (3 * scale); }

// The largest whole scale whose picture fits a box of width x height pixels; 0 when not even scale 1 fits.
int wholePictureScale(int width, int height);

// The picture for a box of width x height pixels: the largest rectangle of the 720 : 522 shape that fits (at least
// 1 x 1), or, when sharp pixels are asked for and scale 1 fits, the picture of the largest whole scale, to be
// centred in the box. Precondition: width >= 1, height >= 1.
PictureSize fittedPictureSize(int width, int height, bool sharp);

// The grey levels of the page as a picture of size.width x size.height, row by row. Precondition: both at least 1.
// At 720 N x 522 N every level is 0 or 255 and the picture is the whole-scale one.
std::vector<std::uint8_t> scalePage(const PageBytes& page, PictureSize size);
// The same into grey (room for width x height levels), from the 32,768 page bytes at page; grey is left as it was
// when there is no memory for the work. Precondition: width and height at least 1.
void scalePageInto(const std::uint8_t* page, int width, int height, std::uint8_t* grey);

// The level of one channel of colour at a grey level: channel * grey / 255, rounded to the nearest.
constexpr std::uint8_t shadeOf(std::uint8_t channel, std::uint8_t grey) {
  return static_cast<std::uint8_t>((unsigned(channel) * grey + 127u) / 255u);
}

}  // namespace lobeview
