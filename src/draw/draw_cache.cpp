// The drawing cache: grids recorded as the pixels they lit, radii per cut, sample angles.
//
// A grid does not depend on the antenna. Its dots come from a few hundred sines, cosines and powers, and at some
// 1,700 dots it is more than half of the work of a polar composition, yet it changes only with the scale, the sweep,
// the cutoff, the frame and the world window. So the first time a grid is drawn with a key it is drawn as always,
// through plotPoint and drawLine, on the blank page that every composition starts from, and the bytes it lit are
// kept; later compositions with the same key light those bytes again. Lighting only ever sets bits, so the page is
// the same whatever order the pixels come in.
#include "draw/draw_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/portability.h"
#include "draw/plot_frame.h"
#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

namespace {

// Keys compare bit for bit: a -0 against a 0, or a NaN, is a different key, never a wrong hit.
bool sameBits(float a, float b) { return bitCast<std::uint32_t>(a) == bitCast<std::uint32_t>(b); }

bool sameMapping(const ViewportAndWindow& a, const ViewportAndWindow& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
         a.hasWindow == b.hasWindow && sameBits(a.xmin, b.xmin) && sameBits(a.ymin, b.ymin) &&
         sameBits(a.xmax, b.xmax) && sameBits(a.ymax, b.ymax);
}

bool sameKey(const GridKey& a, const GridKey& b) {
  return a.polar == b.polar && a.logScale == b.logScale && a.sweepDegrees == b.sweepDegrees &&
         sameBits(a.stepX, b.stepX) && sameBits(a.degreesToRadians, b.degreesToRadians) &&
         sameBits(a.cutoffDb, b.cutoffDb) && sameMapping(a.mapping, b.mapping);
}

GridKey gridKey(const Plotter& p, const ViewState& s) {
  GridKey key;
  key.polar = s.polarPlot != kFalse;
  if (key.polar) {
    key.logScale = s.logScale != kFalse ? kTrue : kFalse;
    key.sweepDegrees = s.sweepDegrees;
    key.stepX = p.frame.stepX;
    key.degreesToRadians = p.degreesToRadians;
  } else {
    key.cutoffDb = s.cutoffDb;
  }
  key.mapping = p.surface.viewportAndWindow();
  return key;
}

// The slot that was used longest ago, an empty one first.
template <typename Slot, std::size_t N>
Slot& leastRecentlyUsed(std::array<Slot, N>& slots) {
  return *std::min_element(slots.begin(), slots.end(),
                           [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
}

// A page is looked at eight bytes at a time: a grid lights some 1,500 of its 32,768 bytes.
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

std::uint64_t pageWord(const PageBytes& page, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, page.data() + at, kWordBytes);
  return word;
}

// The page memory a drawing in the viewport can light: the viewport's pixel rows, which in each bank are one run of
// whole rows, widened to whole blocks of four words (a bank's last row ends well before the next bank).
constexpr std::size_t kBlockBytes = 4 * kWordBytes;
struct ByteRange {
  std::size_t begin = 0, end = 0;
};
std::array<ByteRange, 4> rowsOf(const ViewportAndWindow& m) {
  std::array<ByteRange, 4> ranges{};
  for (int bank = 0; bank < 4; ++bank) {
    const int first = m.top + (bank - m.top % 4 + 4) % 4;
    const int last = m.bottom - (m.bottom % 4 - bank + 4) % 4;
    if (first > last) continue;
    const std::size_t begin = pixel_mapping::rowOffset(static_cast<unsigned>(first));
    const std::size_t end = pixel_mapping::rowOffset(static_cast<unsigned>(last)) + pixel_mapping::kRowBytes;
    ranges[bank] = {begin / kBlockBytes * kBlockBytes, (end + kBlockBytes - 1) / kBlockBytes * kBlockBytes};
  }
  return ranges;
}

// Without a branch until the end: the compiler takes it several words at a time.
bool isBlank(const PageBytes& page, const std::array<ByteRange, 4>& ranges) {
  std::uint64_t any = 0;
  for (const ByteRange& r : ranges) {
    for (std::size_t at = r.begin; at < r.end; at += kWordBytes) any |= pageWord(page, at);
  }
  return any == 0;
}

// The lit bytes of the ranges, in page order. They are looked at four words at a time, a lit word's bytes found
// from its lowest bits on, which hold its first byte (on a big-endian machine once the word is turned round). The list
// is gathered in a page-sized scratch list first, so that the grid's own list is allocated once and at its size.
// The scratch list is taken from the heap at its first use, uninitialised: as a thread-local array it was 128 KB of
// thread storage that the C library zeroes at every start and in every thread (the report's workers too).
void collectLitBytes(const PageBytes& page, const std::array<ByteRange, 4>& ranges, std::vector<LitByte>& pixels) {
  // Raw storage, not new LitByte[]: that would write every LitByte's spare byte first.
  struct GiveBack {
    void operator()(LitByte* list) const { ::operator delete(list); }
  };
  static thread_local std::unique_ptr<LitByte[], GiveBack> scratch;
  if (!scratch) scratch.reset(static_cast<LitByte*>(::operator new(sizeof(LitByte) * kPageBytes)));
  static_assert(kPageBytes % kBlockBytes == 0);
  LitByte* out = scratch.get();
  for (const ByteRange& r : ranges) {
    for (std::size_t block = r.begin; block < r.end; block += kBlockBytes) {
      const std::uint64_t words[4] = {pageWord(page, block), pageWord(page, block + kWordBytes),
                                      pageWord(page, block + 2 * kWordBytes), pageWord(page, block + 3 * kWordBytes)};
      if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
      for (std::size_t w = 0; w < 4; ++w) {
        // The top bit of each lit byte of the word, and then those bytes from the lowest bit on.
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        std::uint64_t word = words[w];
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        for (std::uint64_t lit = (((word & kLow7) + kLow7) | word) & ~kLow7; lit != 0; lit &= lit - 1) {
          const unsigned byte = static_cast<unsigned>(__builtin_ctzll(lit)) / 8;
          const std::size_t offset = block + w * kWordBytes + byte;
          *out++ = {static_cast<std::uint16_t>(offset), page[offset]};
        }
      }
    }
  }
  pixels.assign(scratch.get(), out);
}

}  // namespace

void DrawCache::forget() {
  uses = 0;
  for (RecordedGrid& grid : grids) {
    grid.lastUse = 0;
    grid.pixels = {};
  }
  for (CutRadii& cut : radii) cut.lastUse = 0;
  anglesKnown = false;
  levelLabels.known = false;
}

void drawGridThroughCache(Plotter& p, const ViewState& s, void (*drawUncached)(Plotter&, const ViewState&),
                          bool record) {
  DrawCache& cache = p.cache;
  if (!cache.enabled) {
    drawUncached(p, s);
    return;
  }
  const GridKey key = gridKey(p, s);
  for (RecordedGrid& grid : cache.grids) {
    if (grid.lastUse != 0 && sameKey(grid.key, key)) {
      grid.lastUse = ++cache.uses;
      p.surface.lightPixels(grid.pixels, grid.cursorX, grid.cursorY);
      return;
    }
  }

  if (cache.builtIn) {
    for (const BuiltInGrid& grid : builtInGrids()) {
      if (sameKey(grid.key, key)) {
        p.surface.lightPixels(grid.pixels, grid.cursorX, grid.cursorY);
        return;
      }
    }
  }

  if (!record) {
    drawUncached(p, s);
    return;
  }
  // A grid lights pixels of the viewport only. Where the viewport's rows were blank, the lit bytes there afterwards
  // are the grid's pixels and nothing else.
  const PageBytes& page = p.surface.page(p.surface.activePage());
  const std::array<ByteRange, 4> rows = rowsOf(key.mapping);
  const bool blank = isBlank(page, rows);
  drawUncached(p, s);
  if (!blank || !sameMapping(p.surface.viewportAndWindow(), key.mapping)) return;
  RecordedGrid& grid = leastRecentlyUsed(cache.grids);
  grid.key = key;
  collectLitBytes(page, rows, grid.pixels);
  grid.cursorX = p.surface.graphicsCursorX();
  grid.cursorY = p.surface.graphicsCursorY();
  grid.lastUse = ++cache.uses;
}

const GainCut& cutRadii(Plotter& p, const ViewState& s, const GainCut& gains) {
  DrawCache& cache = p.cache;
  const bool logScale = s.logScale != kFalse;
  const float stepX = p.frame.stepX;
  if (cache.enabled) {
    for (CutRadii& cut : cache.radii) {
      if (cut.lastUse != 0 && cut.logScale == logScale && sameBits(cut.stepX, stepX) &&
          std::memcmp(cut.gains.data(), gains.data(), sizeof gains) == 0) {
        cut.lastUse = ++cache.uses;
        return cut.radii;
      }
    }
  }
  CutRadii& cut = leastRecentlyUsed(cache.radii);
  cut.logScale = logScale;
  cut.stepX = stepX;
  cut.gains = gains;
  for (int i = 1; i <= kCutPoints; ++i) cut.radii[i] = radiusForGain(p, s, gains[i]);
  cut.lastUse = ++cache.uses;
  return cut.radii;
}

float sampleAngle(const Plotter& p, int i) {
  return static_cast<float>(double(i - 1) * double(p.degreesToRadians) * 2.0);
}

const SampleAngles& sampleAngles(Plotter& p) {
  DrawCache& cache = p.cache;
  if (cache.enabled && cache.anglesKnown && sameBits(cache.anglesDegreesToRadians, p.degreesToRadians))
    return cache.angles;
  if (cache.enabled && cache.builtIn) {
    if (const SampleAngles* angles = builtInSampleAngles(p.degreesToRadians)) return *angles;
  }
  for (int i = 1; i <= kCutPoints; ++i) {
    const double a = sampleAngle(p, i);
    cache.angles.sin[i] = std::sin(a);
    cache.angles.cos[i] = std::cos(a);
  }
  cache.anglesDegreesToRadians = p.degreesToRadians;
  cache.anglesKnown = true;
  return cache.angles;
}

}  // namespace lobeview
