// Snapshots and dumps: the shown page as a PNG a person can look at, and the raw page memory and text shadows that
// tests and outside checks compare byte for byte.
#include "pldriver/page_output.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace lobeview {

namespace {

bool pixelLit(const PageBytes& page, int x, int y) {
  const int offset = (y % 4) * 8192 + (y / 4) * 90 + x / 8;
  return (page[offset] >> (7 - x % 8)) & 1;
}

void setPixel(PageBytes& page, int x, int y) {
  const int offset = (y % 4) * 8192 + (y / 4) * 90 + x / 8;
  page[offset] = static_cast<std::uint8_t>(page[offset] | (0x80 >> (x % 8)));
}

// The IHDR chunk follows the 8-byte signature: length, "IHDR", width, height, bit depth, colour type.
constexpr std::size_t kBitDepthOffset = 24;
constexpr std::size_t kColourTypeOffset = 25;

}  // namespace

std::vector<unsigned char> encodePagePng(const PageBytes& page) {
  std::vector<unsigned char> grey(std::size_t(kPageWidth) * kPageHeight);
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) grey[std::size_t(y) * kPageWidth + x] = pixelLit(page, x, y) ? 255 : 0;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kPageWidth;
  image.height = kPageHeight;
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), 0, nullptr)) return {};
  std::vector<unsigned char> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, grey.data(), 0, nullptr)) return {};
  png.resize(size);
  return png;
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
