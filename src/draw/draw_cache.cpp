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

#include "control/viewer.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

// Keys compare bit for bit: a -0 against a 0, or a NaN, is a different key, never a wrong hit.
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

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

GridKey gridKey(const Viewer& v) {
  GridKey key;
  key.polar = v.view.polarPlot != kFalse;
  if (key.polar) {
    key.logScale = v.view.logScale != kFalse ? kTrue : kFalse;
    key.sweepDegrees = v.view.sweepDegrees;
    key.stepX = v.frame.stepX;
    key.degreesToRadians = v.degreesToRadians;
  } else {
    key.cutoffDb = v.view.cutoffDb;
  }
  key.mapping = v.surface.viewportAndWindow();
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

bool pageIsBlank(const PageBytes& page) {
  for (std::size_t at = 0; at < page.size(); at += kWordBytes) {
    if (pageWord(page, at) != 0) return false;
  }
  return true;
}

// The lit bytes of a page, in page order.
void collectLitBytes(const PageBytes& page, std::vector<LitByte>& pixels) {
  pixels.clear();
  for (std::size_t at = 0; at < page.size(); at += kWordBytes) {
    if (pageWord(page, at) == 0) continue;
    for (std::size_t offset = at; offset < at + kWordBytes; ++offset) {
      if (page[offset] != 0) pixels.push_back({static_cast<std::uint16_t>(offset), page[offset]});
    }
  }
}

}  // namespace

void drawGridThroughCache(Viewer& v, void (*drawUncached)(Viewer&)) {
  DrawCache& cache = v.drawCache;
  if (!cache.enabled) {
    drawUncached(v);
    return;
  }
  const GridKey key = gridKey(v);
  for (RecordedGrid& grid : cache.grids) {
    if (grid.lastUse != 0 && sameKey(grid.key, key)) {
      grid.lastUse = ++cache.uses;
      v.surface.lightPixels(grid.pixels, grid.cursorX, grid.cursorY);
      return;
    }
  }

  // Only on a blank page are the lit bytes afterwards the grid's pixels and nothing else.
  const PageBytes& page = v.surface.page(v.surface.activePage());
  const bool blank = pageIsBlank(page);
  drawUncached(v);
  if (!blank) return;
  RecordedGrid& grid = leastRecentlyUsed(cache.grids);
  grid.key = key;
  collectLitBytes(page, grid.pixels);
  grid.cursorX = v.surface.graphicsCursorX();
  grid.cursorY = v.surface.graphicsCursorY();
  grid.lastUse = ++cache.uses;
}

const GainCut& cutRadii(Viewer& v, const GainCut& gains) {
  DrawCache& cache = v.drawCache;
  const bool logScale = v.view.logScale != kFalse;
  const float stepX = v.frame.stepX;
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
  for (int i = 1; i <= kCutPoints; ++i) cut.radii[i] = radiusForGain(v, gains[i]);
  cut.lastUse = ++cache.uses;
  return cut.radii;
}

float sampleAngle(const Viewer& v, int i) {
  return static_cast<float>(double(i - 1) * double(v.degreesToRadians) * 2.0);
}

const SampleAngles& sampleAngles(Viewer& v) {
  DrawCache& cache = v.drawCache;
  if (cache.enabled && cache.anglesKnown && sameBits(cache.anglesDegreesToRadians, v.degreesToRadians))
    return cache.angles;
  for (int i = 1; i <= kCutPoints; ++i) {
    const double a = sampleAngle(v, i);
    cache.angles.sin[i] = std::sin(a);
    cache.angles.cos[i] = std::cos(a);
  }
  cache.anglesDegreesToRadians = v.degreesToRadians;
  cache.anglesKnown = true;
  return cache.angles;
}

}  // namespace lobeview
