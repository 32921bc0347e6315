// Pictures for terminals. The page is two colours, so the sixel image is written by hand: two colour registers, and
// for every band of six picture rows one pass per colour, runs of equal sixels run-length coded. Every pixel is
// painted, dark ones too, so the picture does not depend on the terminal's background or on how it treats the
// pixels a sixel image leaves out. A library encoder would first quantise an RGB picture that is already two colours.
//
// Kitty's protocol carries a PNG: the picture file's writer (picture.h) in its 1-bit palette form, at zlib's fastest
// level; then base64 in chunks of 4096.
#include "pldriver/terminal_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"

namespace lobeview {

namespace {

using pixel_mapping::rowOffset;

// A sixel register's colour is given in percent; the nearest percent of each channel.
int percentOf(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// Appends a run of one sixel character: "!count" + character once that is shorter than the characters themselves.
void appendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's pass over a band: the sixels of the given bit masks, runs coded, the empty tail left out. False when
// the pass paints nothing.
bool appendBandPass(std::string& out, const std::vector<std::uint8_t>& masks) {
  std::size_t end = masks.size();
  while (end > 0 && masks[end - 1] == 0) --end;
  if (end == 0) return false;
  std::size_t i = 0;
  while (i < end) {
    std::size_t j = i + 1;
    while (j < end && masks[j] == masks[i]) ++j;
    appendRun(out, static_cast<char>(63 + masks[i]), static_cast<int>(j - i));
    i = j;
  }
  return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 | unsigned(std::uint8_t(bytes[i + 1])) << 8 |
                       unsigned(std::uint8_t(bytes[i + 2]));
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 | (two ? unsigned(std::uint8_t(bytes[i + 1])) << 8 : 0u);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += two ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The most base64 one of kitty's commands carries.
constexpr std::size_t kKittyChunk = 4096;

std::string kittyCommands(const std::string& data, const std::string& keys);

// Transmit and place at the cursor, the cursor left where it is, no answer.
std::string kittyPlaceKeys(int imageId) { return "a=T,f=100,i=" + std::to_string(imageId) + ",q=2,C=1,"; }

}  // namespace

std::string encodeSixelPicture(const PageBytes& page, int scale, Phosphor phosphor) {
  return encodeSixelPictureRows(page, scale, phosphor, 0, pictureHeight(scale));
}

std::string encodeSixelPictureRows(const PageBytes& page, int scale, Phosphor phosphor, int firstRow, int endRow) {
  const int width = pictureWidth(scale);
  const int height = endRow - firstRow;
  const Rgb lit = phosphorColour(phosphor);
  std::string out;
  out.reserve(64 * 1024);
  // P2 = 1: pixels a pass leaves out keep what is there; every pixel is painted by one of the two passes.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  out += "#0;2;0;0;0#1;2;" + std::to_string(percentOf(lit.r)) + ";" + std::to_string(percentOf(lit.g)) + ";" +
         std::to_string(percentOf(lit.b));
  std::vector<std::uint8_t> litMasks(static_cast<std::size_t>(width));
  std::vector<std::uint8_t> darkMasks(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += 6) {
    std::array<const std::uint8_t*, 6> rows{};
    const int bandRows = std::min(6, height - top);
    for (int r = 0; r < bandRows; ++r)
      rows[r] = page.data() + rowOffset(static_cast<unsigned>(pageRowOfPictureRow(firstRow + top + r, scale)));
    const auto full = static_cast<std::uint8_t>((1u << bandRows) - 1);
    for (int px = 0; px < kPageWidth; ++px) {
      unsigned mask = 0;
      for (int r = 0; r < bandRows; ++r) mask |= ((rows[r][px / 8] >> (7 - px % 8)) & 1u) << r;
      for (int k = 0; k < scale; ++k) {
        litMasks[std::size_t(px) * scale + k] = static_cast<std::uint8_t>(mask);
        darkMasks[std::size_t(px) * scale + k] = static_cast<std::uint8_t>(full & ~mask);
      }
    }
    std::string pass = "#0";
    const bool dark = appendBandPass(pass, darkMasks);
    if (dark) out += pass;
    pass = "#1";
    if (appendBandPass(pass, litMasks)) {
      if (dark) out += '$';
      out += pass;
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

// A whole scale's picture, when size is one.
int wholeScaleOf(PictureSize size) {
  const int scale = wholePictureScale(size.width, size.height);
  return scale >= 1 && size == PictureSize{pictureWidth(scale), pictureHeight(scale)} ? scale : 0;
}

std::string encodeSixelPicture(const PageBytes& page, PictureSize size, Phosphor phosphor) {
  if (const int scale = wholeScaleOf(size)) return encodeSixelPicture(page, scale, phosphor);
  const int width = std::max(size.width, 1), height = std::max(size.height, 1);
  const std::vector<std::uint8_t> grey = scalePage(page, {width, height});
  const Rgb lit = phosphorColour(phosphor);
  constexpr int kTop = kSixelShades - 1;
  std::string out;
  out.reserve(128 * 1024);
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int shade = 0; shade <= kTop; ++shade) {
    const auto level = static_cast<std::uint8_t>((shade * 255 + kTop / 2) / kTop);
    out += "#" + std::to_string(shade) + ";2;" + std::to_string(percentOf(shadeOf(lit.r, level))) + ";" +
           std::to_string(percentOf(shadeOf(lit.g, level))) + ";" + std::to_string(percentOf(shadeOf(lit.b, level)));
  }
  // Every pixel's shade, the nearest of the registers'.
  std::vector<std::uint8_t> shades(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) shades[i] = static_cast<std::uint8_t>((grey[i] * kTop + 127) / 255);
  std::vector<std::uint8_t> masks(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += 6) {
    const int bandRows = std::min(6, height - top);
    std::array<bool, kSixelShades> used{};
    for (int r = 0; r < bandRows; ++r)
      for (int x = 0; x < width; ++x) used[shades[std::size_t(top + r) * width + x]] = true;
    bool first = true;
    for (int shade = 0; shade <= kTop; ++shade) {
      if (!used[std::size_t(shade)]) continue;
      for (int x = 0; x < width; ++x) {
        unsigned mask = 0;
        for (int r = 0; r < bandRows; ++r) mask |= unsigned(shades[std::size_t(top + r) * width + x] == shade) << r;
        masks[std::size_t(x)] = static_cast<std::uint8_t>(mask);
      }
      std::string pass = "#" + std::to_string(shade);
      if (!appendBandPass(pass, masks)) continue;
      if (!first) out += '$';
      out += pass;
      first = false;
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string encodePalettePicturePng(const PageBytes& page, int scale, Phosphor phosphor) {
  const std::vector<unsigned char> png = encodePicturePng(page, scale, phosphor, PictureColours::twoColourPalette, 1);
  return std::string(png.begin(), png.end());
}

std::string encodeKittyPicture(const PageBytes& page, int scale, Phosphor phosphor, int imageId) {
  return kittyCommands(base64(encodePalettePicturePng(page, scale, phosphor)), kittyPlaceKeys(imageId));
}

std::string encodeKittyPictureRows(const PageBytes& page, int scale, Phosphor phosphor, int imageId, int firstRow,
                                   int endRow) {
  const std::vector<unsigned char> png =
      encodePicturePng(page, scale, phosphor, PictureColours::twoColourPalette, 1, firstRow, endRow);
  // a=f with r=1 edits the image's one frame; X=1 overwrites rather than blends. kitty (0.26) draws an edit that
  // comes in several chunks wrongly (the frame filled with it): a larger one is not made.
  const std::string data = base64(std::string(png.begin(), png.end()));
  if (data.size() > kKittyChunk) return {};
  return kittyCommands(
      data, "a=f,r=1,x=0,y=" + std::to_string(firstRow) + ",X=1,f=100,i=" + std::to_string(imageId) + ",q=2,");
}

namespace {

// The commands that carry a PNG (in base64) in chunks, the first with the keys that say what to do with it.
std::string kittyCommands(const std::string& data, const std::string& keys) {
  constexpr std::size_t kChunk = kKittyChunk;
  std::string out;
  out.reserve(data.size() + data.size() / kChunk * 16 + 64);
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) out += keys;
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace

std::string encodeKittyPicture(const PageBytes& page, PictureSize size, Phosphor phosphor, int imageId) {
  if (const int scale = wholeScaleOf(size)) return encodeKittyPicture(page, scale, phosphor, imageId);
  const std::vector<unsigned char> png =
      encodeSizedPicturePng(page, size, phosphor, PictureColours::twoColourPalette, 1);
  return kittyCommands(base64(std::string(png.begin(), png.end())), kittyPlaceKeys(imageId));
}

std::string kittyDeleteImage(int imageId) { return "\x1b_Ga=d,d=I,i=" + std::to_string(imageId) + ",q=2\x1b\\"; }

std::string wrapForTmux(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  out.reserve(sequence.size() + 16);
  for (const char c : sequence) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
  return out;
}

}  // namespace lobeview
