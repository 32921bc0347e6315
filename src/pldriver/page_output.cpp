// Snapshots and dumps: the shown page as a PNG a person can look at, and the raw page memory and text shadows that
// tests and outside checks compare byte for byte.
#include "pldriver/page_output.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lobeview {

namespace {

void setPixel(PageBytes& page, int x, int y) {
  const int offset = (y % 4) * 8192 + (y / 4) * 90 + x / 8;
  page[offset] = static_cast<std::uint8_t>(page[offset] | (0x80 >> (x % 8)));
}

// The IHDR chunk follows the 8-byte signature: length, "IHDR", width, height, bit depth, colour type.
constexpr std::size_t kBitDepthOffset = 24;
constexpr std::size_t kColourTypeOffset = 25;

// Eight grey pixels for each page byte, bit 7 the leftmost: lit 255, dark 0.
using GreyOctet = std::array<unsigned char, 8>;
constexpr auto kGreyOctets = [] {
  std::array<GreyOctet, 256> octets{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) octets[byte][bit] = (byte >> (7 - bit)) & 1u ? 255 : 0;
  }
  return octets;
}();

// libpng hands the encoded bytes over a chunk at a time. An allocation failure must not unwind through libpng's C
// frames: it becomes a libpng error, which ends the write (outside the handler, since the error jumps away).
void appendPngBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (...) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// libpng reports an error by a long jump back to the setjmp below; nothing in this function has a destructor that
// the jump could skip.
bool writePagePng(const PageBytes& page, std::vector<unsigned char>& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  unsigned char grey[kPageWidth];
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, appendPngBytes, flushNothing);
  png_set_IHDR(png, info, kPageWidth, kPageHeight, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Speed first: no row filters, and runs of equal bytes (a page is mostly dark) are all zlib looks for. Memory
  // level 4 leaves zlib less of a hash table to slide every 32 KB, which it does whatever the strategy, while its
  // blocks stay long; it came out fastest of the nine.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_mem_level(png, 4);
  png_write_info(png, info);
  constexpr int kRowBytes = kPageWidth / 8;
  for (int y = 0; y < kPageHeight; ++y) {
    const std::uint8_t* row = page.data() + (y % 4) * 8192 + (y / 4) * kRowBytes;
    for (int b = 0; b < kRowBytes; ++b) std::memcpy(grey + 8 * b, kGreyOctets[row[b]].data(), 8);
    png_write_row(png, grey);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// The page is encoded once, a row at a time, with zlib's speed first: a snapshot is mostly dark, so it stays a few
// kilobytes either way.
std::vector<unsigned char> encodePagePng(const PageBytes& page) {
  std::vector<unsigned char> bytes;
  bytes.reserve(16384);
  if (!writePagePng(page, bytes)) return {};
  return bytes;
}

bool decodePagePng(const std::vector<unsigned char>& png, PageBytes& page) {
  // Only an 8-bit grey image of the page's size whose pixels are all 0 or 255 is a page snapshot.
  if (png.size() <= kColourTypeOffset || png[kBitDepthOffset] != 8 || png[kColourTypeOffset] != PNG_COLOR_TYPE_GRAY)
    return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  if (image.width != kPageWidth || image.height != kPageHeight) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return false;
  PageBytes decoded{};
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const unsigned char value = grey[std::size_t(y) * kPageWidth + x];
      if (value == 255) {
        setPixel(decoded, x, y);
      } else if (value != 0) {
        return false;
      }
    }
  }
  page = decoded;
  return true;
}

std::vector<unsigned char> dumpPages(const DisplaySurface& surface) {
  std::vector<unsigned char> bytes;
  bytes.reserve(2 * kPageBytes);
  for (int n = 0; n < 2; ++n) bytes.insert(bytes.end(), surface.page(n).begin(), surface.page(n).end());
  return bytes;
}

std::vector<unsigned char> dumpTextShadows(const DisplaySurface& surface) {
  std::vector<unsigned char> bytes;
  bytes.reserve(2 * kTextRows * kTextColumns);
  for (int n = 0; n < 2; ++n) bytes.insert(bytes.end(), surface.textShadow(n).begin(), surface.textShadow(n).end());
  return bytes;
}

bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace lobeview
