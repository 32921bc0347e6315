// The display surface: screen modes, and the calls of the viewer, each handed to the job that does it.
//
// What flows through here: plot graphics arrive as world points and lines, are mapped through the world window onto
// the viewport and land as bits in the active page, held byte for byte in the monochrome adapter's interleaved
// layout (the page raster, page_raster.cpp). Text arrives as code page 437 characters at the text cursor; in the
// graphics mode each character replaces its 9 x 14 cell with its glyph and is remembered in the page's text shadow,
// in the text mode it goes to the text console (the text grid, text_grid.cpp). The driver is shown the visible page
// only when something on it changed (present()).
//
// Number pictures live in formatted_text.cpp, the keyboard and the line editor in keyboard.cpp.
#include "display/display_surface.h"

#include <algorithm>
#include <cstring>

namespace lobeview {

DisplaySurface::DisplaySurface(TextConsole& console) : console_(console) {}

// ---- modes and pages ----

void DisplaySurface::enterGraphicsMode(int activePage, int visiblePage) {
  if (driver_ == nullptr || !driver_->open(windowTitle_)) throw GraphicsUnavailable{};
  console_.graphicsModeEntered();
  graphicsMode_ = true;
  raster_.open(activePage, visiblePage);
  grid_.resetPageCursors();
  grid_.setOnPage(true);
}

void DisplaySurface::setWindowTitle(std::string title) {
  if (title == windowTitle_) return;
  windowTitle_ = std::move(title);
  if (graphicsMode_ && driver_ != nullptr) driver_->setTitle(windowTitle_);
}

void DisplaySurface::leaveGraphicsMode() {
  if (driver_ != nullptr) driver_->close();
  graphicsMode_ = false;
  raster_.dropWindow();
  grid_.setOnPage(false);
}

// Precondition: the graphics mode is in force.
void DisplaySurface::restoreActivePage(const PageBytes& pixels, const TextShadow& cells) {
  raster_.activeBytes() = pixels;
  raster_.pageChanged();
  grid_.restoreShadow(raster_.activePage(), cells);
}

// Precondition: the graphics mode is in force; 0 <= left <= right < 720, 0 <= top <= bottom < 348.
void DisplaySurface::restoreActivePart(const PageBytes& pixels, const TextShadow& cells, int left, int top, int right,
                                       int bottom, int firstRow, int lastRow) {
  PageBytes& page = raster_.activeBytes();
  const auto copyRows = [&](int y0, int y1, int x0, int x1) {
    const auto firstByte = static_cast<unsigned>(x0 >> 3), bytes = static_cast<unsigned>((x1 >> 3) - (x0 >> 3) + 1);
    for (int y = y0; y <= y1; ++y) {
      const unsigned at = pixel_mapping::rowOffset(static_cast<unsigned>(y)) + firstByte;
      std::memcpy(page.data() + at, pixels.data() + at, bytes);
    }
  };
  copyRows(top, bottom, left, right);
  if (firstRow <= lastRow) {
    copyRows((firstRow - 1) * kCellHeight, std::min(lastRow * kCellHeight, kPageHeight) - 1, 0, kPageWidth - 1);
    grid_.restoreShadowRows(raster_.activePage(), cells, firstRow, lastRow);
  }
  raster_.pageChanged();
}

void DisplaySurface::clearPage() {
  if (!graphicsMode_) {
    grid_.clearTextScreen();
    return;
  }
  raster_.clearViewport();
  grid_.forgetCellsIn(raster_.viewport());
}

void DisplaySurface::setTextColour(int colour) {
  textColour_ = colour;
  console_.setBright(colour == 15);
}

void DisplaySurface::present() {
  if (!graphicsMode_ || driver_ == nullptr || !raster_.visibleChanged()) return;
  driver_->present(raster_.page(raster_.visiblePage()));
  ++presentCount_;
  raster_.visiblePresented();
}

}  // namespace lobeview
