// The graphics page as the monochrome adapter holds it: 720 x 348 one-bit pixels in 32 KB, four interleaved banks
// of 8192 bytes, 90 bytes per pixel row. Pixel (x, y) is bit 7 - (x mod 8) of byte rowOffset(y) + x div 8. Every
// reader and writer of page memory (the surface, the drivers, snapshots and dumps) finds a row here.
#pragma once

#include <array>
#include <cstdint>

namespace lobeview {

inline constexpr int kPageWidth = 720;
inline constexpr int kPageHeight = 348;
inline constexpr int kPageBytes = 32768;
using PageBytes = std::array<std::uint8_t, kPageBytes>;

namespace pixel_mapping {

inline constexpr unsigned kBankBytes = 8192;
inline constexpr unsigned kRowBytes = 90;

// Pixel rows are four interleaved banks of 8192 bytes, 90 bytes a row. Only called with 0 <= y < 348.
constexpr unsigned rowOffset(unsigned y) { return (y & 3u) * kBankBytes + (y >> 2) * kRowBytes; }

// The bit of pixel column x within its byte: bit 7 the leftmost pixel.
[[gnu::always_inline]] constexpr unsigned columnBit(unsigned x) { return 0x80u >> (x & 7u); }

// The same offsets as a table, for plotting: one load instead of the bank arithmetic.
inline constexpr auto kRowOffsets = [] {
  std::array<std::uint16_t, kPageHeight> offsets{};
  for (unsigned y = 0; y < kPageHeight; ++y) offsets[y] = static_cast<std::uint16_t>(rowOffset(y));
  return offsets;
}();

}  // namespace pixel_mapping

// The first byte of pixel row y (0 <= y < 348) of a page.
inline const std::uint8_t* pageRow(const PageBytes& page, int y) {
  return page.data() + pixel_mapping::rowOffset(static_cast<unsigned>(y));
}

}  // namespace lobeview
