// The title and gain annotation written beside every plot, last in each composition.
//
// A polar plot fills the middle of the screen with its circle: the title goes to the top-left corner, wrapped
// into ever shorter lines (28, 25, 21 characters, then the rest) beside the circle, header line 2 to the top
// right, the peak line and header line 3 to the bottom corners and the caption of the cut above the peak line. A
// rectangular plot has free rows above and below its frame: the title is centred on row 1 and everything else is
// joined into one line centred on row 24, shortened to fit the 80 columns.
//
// The peak is reported in dBd, 2.14 dB below the file's dBi. The working headerLine2 is shortened in place where
// it does not fit; every composition refills the working record, so the stored antenna keeps its full line.
#include "draw/annotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace lobeview {

namespace {

constexpr std::string_view kSeparator = " \xB0 ";
// The characters the rectangular picture adds around the lead-in and header line 2: a 7-character peak label,
// " gain ", the 6-character number field and " dBd \xB0 ".
constexpr int kPictureAllowance = 26;
constexpr int kLineWidth = 80;
constexpr int kLongestLeadIn = kLineWidth - kPictureAllowance;                             // 54
constexpr int kLongestCaption = kLongestLeadIn - 2 * static_cast<int>(kSeparator.size());  // 48
// The polar top-right corner, columns 63 to 80.
constexpr int kCornerColumn = 63;
constexpr std::size_t kCornerWidth = 18;

struct CutText {
  const std::string& caption;
  const std::string& peakLabel;
  float peakDbd;
};

CutText cutOnDisplay(const ViewState& s, const AntennaPlot& w) {
  if (s.elevationView != kFalse) {
    return {w.elevationHeader, w.elevationPeakLabel, static_cast<float>(double(w.elevationPeakDb) + double(kDbiToDbd))};
  }
  return {w.headerLine4, w.azimuthPeakLabel, static_cast<float>(double(w.azimuthPeakDb) + double(kDbiToDbd))};
}

// Splits text at its last blank in positions 1..limit (counted from 1), or at position limit when there is none.
// The character at the split is dropped, blank or not. The head goes to head, the rest stays in text.
std::string cutTitleLine(std::string& text, std::size_t limit) {
  std::size_t p = limit;
  for (std::size_t q = limit; q >= 1; --q) {
    if (text[q - 1] == ' ') {
      p = q;
      break;
    }
  }
  std::string head = text.substr(0, p - 1);
  text.erase(0, p);
  return head;
}

// A column that centres a line of the given length over text columns 7 to 78, a half going to the even
// neighbour, moved left where the line would run past column 80.
int centredColumn(int length) {
  int column = static_cast<int>(std::nearbyint(double(72 - length) / 2.0 + 7.0));
  if (length + column > kLineWidth + 1) column = kLineWidth + 1 - length;
  return column;
}

}  // namespace

void drawPolarAnnotation(Plotter& p, const ViewState& view, AntennaPlot& w) {
  DisplaySurface& s = p.surface;
  const CutText cut = cutOnDisplay(view, w);

  // The title, wrapped at the last blank before the 29th, 25th and 21st character of what is left.
  s.moveCursor(1, 1);
  std::string rest = w.headerLine1;
  constexpr std::size_t kLimits[] = {29, 25, 21};
  for (std::size_t limit : kLimits) {
    if (rest.size() <= limit) break;
    s.printText(cutTitleLine(rest, limit), true);
  }
  s.printText(rest, true);

  s.moveCursor(1, kCornerColumn);
  if (w.headerLine2.size() > kCornerWidth) w.headerLine2.resize(kCornerWidth);
  s.printText(w.headerLine2, false);

  s.moveCursor(24, 1);
  const std::array<FormatItem, 2> peak{std::string_view(cut.peakLabel), cut.peakDbd};
  s.printFormatted("& Gain ###.## dBd", peak, false);

  // Only what the corner holds: a longer line would first end row 24, and that scrolls the whole page up a row,
  // title and plot included. The record keeps the whole line (the rectangular layout shows all of it).
  s.moveCursor(24, kCornerColumn);
  s.printText(std::string_view(w.headerLine3).substr(0, kCornerWidth), false);

  s.moveCursor(23, 1);
  s.printText(cut.caption, true);
}

void drawRectangularAnnotation(Plotter& p, const ViewState& view, AntennaPlot& w) {
  DisplaySurface& s = p.surface;
  const CutText cut = cutOnDisplay(view, w);

  // A title wider than the screen keeps its first 80 characters; centring would put it left of column 1.
  const int titleLength = static_cast<int>(w.headerLine1.size());
  if (titleLength > kLineWidth) {
    s.moveCursor(1, 1);
    s.printText(std::string_view(w.headerLine1).substr(0, kLineWidth), false);
  } else {
    s.moveCursor(1, centredColumn(titleLength));
    s.printText(w.headerLine1, false);
  }

  // Caption and header line 3 together may not leave room even for an empty header line 2. Then header line 2 is
  // left out and header line 3 (or, beyond that, the caption) is cut so that the lead-in takes exactly its 54
  // characters: the line is then 80 characters from column 1, and the peak label and gain always show.
  std::string leadIn;
  const std::size_t captionLength = cut.caption.size();
  const std::size_t leadInLength = captionLength + w.headerLine3.size() + 2 * kSeparator.size();
  if (leadInLength > static_cast<std::size_t>(kLongestLeadIn)) {
    const std::size_t kept = std::min(captionLength, static_cast<std::size_t>(kLongestCaption));
    leadIn.append(cut.caption, 0, kept);
    leadIn += kSeparator;
    leadIn.append(w.headerLine3, 0, static_cast<std::size_t>(kLongestCaption) - kept);
    leadIn += kSeparator;
    w.headerLine2.clear();
  } else {
    leadIn = cut.caption;
    leadIn += kSeparator;
    leadIn += w.headerLine3;
    leadIn += kSeparator;
  }

  int lineLength = static_cast<int>(leadIn.size() + w.headerLine2.size()) + kPictureAllowance;
  if (lineLength > kLineWidth) {
    w.headerLine2.resize(w.headerLine2.size() - static_cast<std::size_t>(lineLength - kLineWidth));
    lineLength = kLineWidth;
  }

  s.moveCursor(24, centredColumn(lineLength));
  const std::array<FormatItem, 4> items{std::string_view(leadIn), std::string_view(cut.peakLabel), cut.peakDbd,
                                        std::string_view(w.headerLine2)};
  s.printFormatted("&& gain ###.## dBd \xB0 &", items, false);
}

}  // namespace lobeview
