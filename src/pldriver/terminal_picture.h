// The shown page as a picture a terminal draws: a sixel image, or an image of kitty's graphics protocol. Both are the
// page in the old monitor's 4:3 shape (its pixels were about 1.5 times taller than wide): at scale N the picture is
// 720 N pixels across and 522 N down, each page column N times, the rows repeated as pageRowOfPictureRow says (at
// scale 1 the even page rows are doubled), lit pixels in the phosphor's colour, dark ones black, as the window.
#pragma once

#include <string>
#include <string_view>

#include "display/plot_driver.h"
#include "pldriver/picture.h"

namespace lobeview {

// A sixel image (DCS ... ST) of the page, to be drawn at the cursor. Precondition: scale >= 1.
std::string encodeSixelPicture(const PageBytes& page, int scale, Phosphor phosphor);

// The picture rows firstRow .. endRow - 1 alone, as a sixel image of their own, to be drawn over the picture where
// those rows are. Precondition: scale >= 1, 0 <= firstRow < endRow <= pictureHeight(scale).
std::string encodeSixelPictureRows(const PageBytes& page, int scale, Phosphor phosphor, int firstRow, int endRow);

// The kitty graphics commands (APC G ... ST, in chunks) that transmit the page as a PNG with this image id and
// place it at the cursor without moving the cursor; no answer is asked for. Precondition: scale >= 1, imageId >= 1.
std::string encodeKittyPicture(const PageBytes& page, int scale, Phosphor phosphor, int imageId);

// The kitty commands that write the picture rows firstRow .. endRow - 1 of the page over those rows of image
// imageId, in place (its frame edited, its pixels overwritten): the terminal shows the new rows where it shows the
// image; empty when the rows do not fit in one command (then the whole picture goes). Precondition: scale >= 1,
// imageId >= 1, 0 <= firstRow < endRow <= pictureHeight(scale).
std::string encodeKittyPictureRows(const PageBytes& page, int scale, Phosphor phosphor, int imageId, int firstRow,
                                   int endRow);

// The same at any size: the one scaler's picture (display/picture_scale.h), whose grey levels a sixel image shows
// in kSixelShades registers (a VT340 has 16) and kitty's PNG in 256; at a whole scale the pictures above.
// Precondition: size at least 1 x 1.
inline constexpr int kSixelShades = 16;
std::string encodeSixelPicture(const PageBytes& page, PictureSize size, Phosphor phosphor);
std::string encodeKittyPicture(const PageBytes& page, PictureSize size, Phosphor phosphor, int imageId);

// The kitty command that deletes an image and its placements.
std::string kittyDeleteImage(int imageId);

// The sequence wrapped for tmux's passthrough, which hands it to the outer terminal (DCS tmux; ... ST, every Esc
// inside doubled). Precondition: the sequence is one escape sequence (kitty's chunks are wrapped one by one).
std::string wrapForTmux(std::string_view sequence);

// The 1-bit palette PNG of the page as the picture shows it (what the kitty commands carry).
std::string encodePalettePicturePng(const PageBytes& page, int scale, Phosphor phosphor);

}  // namespace lobeview
