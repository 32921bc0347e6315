// Animated GIF of pages. giflib does the LZW coding and the file's blocks; this file turns the pages' bit rows into
// the one-byte-a-pixel lines giflib takes, and keeps each frame to the box that changed since the one before, so that
// a sweep whose frames differ in their trace and annotation only writes those.
#include "pldriver/animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace lobeview {

namespace {

using pixel_mapping::kRowBytes;

constexpr int kDarkIndex = 0;
constexpr int kLitIndex = 1;

// giflib's writer into a byte vector.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

struct Reader {
  const std::vector<unsigned char>* bytes;
  std::size_t at = 0;
};
int readBytes(GifFileType* gif, GifByteType* bytes, int count) {
  auto* in = static_cast<Reader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(std::size_t(count), in->bytes->size() - in->at);
  std::memcpy(bytes, in->bytes->data() + in->at, n);
  in->at += n;
  return int(n);
}

// The rows and byte columns in which two pages differ, as [first, last]; none when they are equal.
struct Box {
  int top = 0, bottom = kPageHeight - 1, left = 0, right = int(kRowBytes) - 1;  // rows; byte columns
};
std::optional<Box> changedBox(const PageBytes& before, const PageBytes& after) {
  Box box{kPageHeight, -1, int(kRowBytes), -1};
  for (int y = 0; y < kPageHeight; ++y) {
    const std::uint8_t* a = pageRow(before, y);
    const std::uint8_t* b = pageRow(after, y);
    if (std::memcmp(a, b, kRowBytes) == 0) continue;
    box.top = std::min(box.top, y);
    box.bottom = y;
    for (int x = 0; x < int(kRowBytes); ++x) {
      if (a[x] == b[x]) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
    }
  }
  if (box.bottom < 0) return std::nullopt;
  return box;
}

bool putFrame(GifFileType* gif, const PageBytes& page, const Box& box, int delayCentiseconds) {
  // Graphic control: the delay; the frame stays when the next is drawn (disposal 1), no transparency.
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delayCentiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return false;
  const int left = box.left * 8;
  const int width = (box.right - box.left + 1) * 8;
  if (EGifPutImageDesc(gif, left, box.top, width, box.bottom - box.top + 1, false, nullptr) == GIF_ERROR) return false;
  std::array<GifPixelType, kPageWidth> line;
  for (int y = box.top; y <= box.bottom; ++y) {
    const std::uint8_t* row = pageRow(page, y);
    for (int x = 0; x < width; ++x)
      line[std::size_t(x)] = (row[(left + x) >> 3] & (0x80u >> ((left + x) & 7))) ? kLitIndex : kDarkIndex;
    if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) return false;
  }
  return true;
}

}  // namespace

std::vector<unsigned char> encodePagesGif(std::span<const PageBytes> pages, int delayCentiseconds) {
  std::vector<unsigned char> out;
  if (pages.empty()) return out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendBytes, &error);
  if (!gif) return {};
  GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  bool ok = map && EGifPutScreenDesc(gif, kPageWidth, kPageHeight, 1, kDarkIndex, map) != GIF_ERROR;
  GifFreeMapObject(map);
  // The application extension that makes browsers loop the animation for ever.
  if (ok) {
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    EGifSetGifVersion(gif, true);
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif) != GIF_ERROR;
  }
  for (std::size_t i = 0; ok && i < pages.size(); ++i) {
    std::optional<Box> box = i == 0 ? Box{} : changedBox(pages[i - 1], pages[i]);
    // An unchanged frame is still a frame: one byte's width of the first row, as it was.
    if (!box) box = Box{0, 0, 0, 0};
    ok = putFrame(gif, pages[i], *box, delayCentiseconds);
  }
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  if (!ok) return {};
  return out;
}

bool decodePagesGif(const std::vector<unsigned char>& bytes, std::vector<PageBytes>& pages) {
  pages.clear();
  Reader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, readBytes, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) != GIF_ERROR && gif->SWidth == kPageWidth && gif->SHeight == kPageHeight;
  PageBytes canvas{};
  for (int i = 0; ok && i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > kPageWidth || d.Top + d.Height > kPageHeight) {
      ok = false;
      break;
    }
    for (int y = 0; y < d.Height; ++y) {
      auto* row = const_cast<std::uint8_t*>(pageRow(canvas, d.Top + y));
      for (int x = 0; x < d.Width; ++x) {
        const int px = d.Left + x;
        const std::uint8_t bit = std::uint8_t(0x80u >> (px & 7));
        if (image.RasterBits[y * d.Width + x] == kLitIndex)
          row[px >> 3] |= bit;
        else
          row[px >> 3] &= std::uint8_t(~bit);
      }
    }
    pages.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace lobeview
