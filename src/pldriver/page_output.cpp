// Snapshots and dumps: the shown page as a PNG a person can look at, and the raw page memory and text shadows that
// tests and outside checks compare byte for byte.
#include "pldriver/page_output.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/atomic_file.h"

namespace lobeview {

namespace {

void setPixel(PageBytes& page, int x, int y) {
  const unsigned offset = pixel_mapping::rowOffset(static_cast<unsigned>(y)) + static_cast<unsigned>(x) / 8;
  page[offset] = static_cast<std::uint8_t>(page[offset] | pixel_mapping::columnBit(static_cast<unsigned>(x)));
}

// The IHDR chunk follows the 8-byte signature: length, "IHDR", width, height, bit depth, colour type.
constexpr std::size_t kBitDepthOffset = 24;
constexpr std::size_t kColourTypeOffset = 25;

// The picture data of a snapshot is a zlib stream of the page's rows, each led by its filter byte (0: none), coded
// with deflate's fixed Huffman codes (RFC 1951, 3.2.6). A page is a few traces and letters on black, so nearly all
// of it is runs of one byte value, and each run goes out as a copy of the byte before it (distance 1): some 13 bits
// for 258 bytes. That is within a fifth of what zlib's best effort gives here, at a thirtieth of its work.
constexpr int kRowBytes = kPageWidth / 8;
constexpr int kRawBytes = kPageHeight * (1 + kRowBytes);
constexpr int kLongestCopy = 258;

struct HuffmanCode {
  std::uint32_t bits;  // already in the order they are sent, least significant first, extra bits included
  std::uint8_t length;
};

constexpr std::uint32_t reversedBits(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// The fixed code of a literal/length symbol 0..287, most significant bit first.
constexpr HuffmanCode fixedCode(unsigned symbol) {
  if (symbol < 144) return {0x30 + symbol, 8};
  if (symbol < 256) return {0x190 + symbol - 144, 9};
  if (symbol < 280) return {symbol - 256, 7};
  return {0xC0 + symbol - 280, 8};
}

constexpr auto kLiteralCodes = [] {
  std::array<HuffmanCode, 256> codes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const HuffmanCode code = fixedCode(byte);
    codes[byte] = {reversedBits(code.bits, code.length), code.length};
  }
  return codes;
}();

// A copy of 3..258 bytes from distance 1: its length symbol, the length's extra bits and distance code 0 (five
// zero bits, which need nothing but their count).
constexpr auto kCopyCodes = [] {
  constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::array<HuffmanCode, kLongestCopy + 1> codes{};
  for (int length = 3; length <= kLongestCopy; ++length) {
    int n = 28;
    while (kBase[n] > length) --n;
    const HuffmanCode code = fixedCode(257 + n);
    const std::uint32_t bits = reversedBits(code.bits, code.length) | std::uint32_t(length - kBase[n]) << code.length;
    codes[length] = {bits, static_cast<std::uint8_t>(code.length + kExtra[n] + 5)};
  }
  return codes;
}();

class BitSink {
 public:
  explicit BitSink(unsigned char* out) : out_(out) {}
  void put(std::uint32_t bits, int length) {
    pending_ |= std::uint64_t(bits) << count_;
    count_ += length;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) *out_++ = static_cast<unsigned char>(pending_ >> (8 * i));
      pending_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads the last byte with zero bits; returns the end of what was written.
  unsigned char* finish() {
    for (; count_ > 0; count_ -= 8, pending_ >>= 8) *out_++ = static_cast<unsigned char>(pending_);
    count_ = 0;
    return out_;
  }

 private:
  unsigned char* out_;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

// How many bytes from raw[at] on equal raw[at - 1], at most `limit`. raw holds 8 readable bytes beyond its end.
int runLength(const unsigned char* raw, int at, int limit) {
  const std::uint64_t pattern = 0x0101010101010101ull * raw[at - 1];
  int length = 0;
  while (length < limit) {
    std::uint64_t word;
    std::memcpy(&word, raw + at + length, 8);
    const std::uint64_t differ = word ^ pattern;
    // The first differing byte in memory order: the lowest one on a little-endian machine, the highest otherwise.
    if (differ != 0) {
      const int same =
          std::endian::native == std::endian::little ? std::countr_zero(differ) / 8 : std::countl_zero(differ) / 8;
      return std::min(length + same, limit);
    }
    length += 8;
  }
  return limit;
}

// Writes the zlib stream of `raw` (size bytes, at least 1) at `out`, which has room for the worst case; returns its
// end.
unsigned char* deflateRows(const unsigned char* raw, std::size_t size, unsigned char* out) {
  *out++ = 0x78;  // deflate, 32 KB window
  *out++ = 0x01;  // fastest, no dictionary; the header is a multiple of 31
  BitSink sink(out);
  sink.put(0b011, 3);  // the last block, fixed codes
  sink.put(kLiteralCodes[raw[0]].bits, kLiteralCodes[raw[0]].length);
  const int total = int(size);
  for (int at = 1; at < total;) {
    const int run = runLength(raw, at, std::min(kLongestCopy, total - at));
    if (run >= 3) {
      sink.put(kCopyCodes[run].bits, kCopyCodes[run].length);
      at += run;
    } else {
      sink.put(kLiteralCodes[raw[at]].bits, kLiteralCodes[raw[at]].length);
      ++at;
    }
  }
  sink.put(0, 7);  // end of block
  out = sink.finish();
  const auto check = static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), raw, uInt(size)));
  for (int i = 3; i >= 0; --i) *out++ = static_cast<unsigned char>(check >> (8 * i));
  return out;
}

unsigned char* putBigEndian(unsigned char* out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) *out++ = static_cast<unsigned char>(value >> (8 * i));
  return out;
}

// Writes the chunk's length, then its type and data (already at out + 4 and out + 8), then their CRC; returns the
// chunk's end.
unsigned char* closeChunk(unsigned char* out, std::size_t dataLength) {
  putBigEndian(out, static_cast<std::uint32_t>(dataLength));
  const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), out + 4, unsigned(4 + dataLength)));
  return putBigEndian(out + 8 + dataLength, crc);
}

}  // namespace

// One bit a pixel, the leftmost pixel in bit 7 and 1 for lit: exactly a page row's 90 bytes, so the rows go into
// the PNG as they lie in page memory; 0 is black and 1 white for every PNG reader.
std::vector<unsigned char> encodePagePng(const PageBytes& page) {
  std::array<unsigned char, kRawBytes + 8> raw;  // every byte written below; the 8 beyond the end are only read
  std::memset(raw.data() + kRawBytes, 0, 8);
  for (int y = 0; y < kPageHeight; ++y) {
    raw[y * (1 + kRowBytes)] = 0;  // filter: none
    std::memcpy(&raw[y * (1 + kRowBytes) + 1], pageRow(page, y), kRowBytes);
  }
  return encodeRunLengthPng(raw.data(), kRawBytes, {kPageWidth, kPageHeight, 1, PNG_COLOR_TYPE_GRAY});
}

std::vector<unsigned char> encodeRunLengthPng(const unsigned char* raw, std::size_t rawBytes, const PngLayout& layout,
                                              std::span<const unsigned char> palette) {
  // The worst case is nine bits a byte; the signature, the four chunks' framing and the zlib frame take 64 bytes.
  const std::size_t mostBytes = 128 + palette.size() + rawBytes * 9 / 8;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[mostBytes]);
  if (!buffer) return {};
  unsigned char* out = buffer.get();
  std::memcpy(out, "\x89PNG\r\n\x1a\n", 8);
  out += 8;
  std::memcpy(out + 4, "IHDR", 4);
  putBigEndian(out + 8, std::uint32_t(layout.width));
  putBigEndian(out + 12, std::uint32_t(layout.height));
  // depth, colour, deflate, filters, no interlace
  const unsigned char header[5] = {std::uint8_t(layout.bitDepth), std::uint8_t(layout.colourType), 0, 0, 0};
  std::memcpy(out + 16, header, 5);
  out = closeChunk(out, 13);
  if (!palette.empty()) {
    std::memcpy(out + 4, "PLTE", 4);
    std::memcpy(out + 8, palette.data(), palette.size());
    out = closeChunk(out, palette.size());
  }
  std::memcpy(out + 4, "IDAT", 4);
  const unsigned char* dataEnd = deflateRows(raw, rawBytes, out + 8);
  out = closeChunk(out, std::size_t(dataEnd - (out + 8)));
  std::memcpy(out + 4, "IEND", 4);
  out = closeChunk(out, 0);
  return std::vector<unsigned char>(buffer.get(), out);
}

bool decodePagePng(const std::vector<unsigned char>& png, PageBytes& page) {
  // Only a 1-bit (or 8-bit) grey image of the page's size whose pixels are all 0 or 255 is a page snapshot.
  if (png.size() <= kColourTypeOffset || (png[kBitDepthOffset] != 1 && png[kBitDepthOffset] != 8) ||
      png[kColourTypeOffset] != PNG_COLOR_TYPE_GRAY)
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

bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
  // Beside the target under a temporary name, then renamed: never through a link, never into a FIFO or a device
  // (which could block the run), and a reader sees the old file or the whole new one.
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (writeFileAtomically(path, contents, true, error, {}, Durability::whole)) {
    case WriteResult::written:
      return true;
    case WriteResult::exists:
    case WriteResult::notRegularFile:
      error = path + ": exists and is not a regular file";
      return false;
    case WriteResult::failed:
      return false;
  }
  return false;
}

}  // namespace lobeview
