// Number pictures: fields, rounding from the exact single, "%" overflow and the exponent form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

// The surface never enters the graphics mode here, so the text goes to the console's output
// string, which is returned whole. A new console and surface for each call keep one case's cursor
// and output out of the next.
std::string formatted(std::string_view picture, std::vector<FormatItem> items, bool lineEnd = false) {
  StringConsole console;
  DisplaySurface s(console);
  s.printFormatted(picture, items, lineEnd);
  return console.output;
}

// The items hold string views on literals, which outlive the table; a view on a temporary string
// would dangle by the time the case runs.
struct PictureCase {
  const char* name;
  const char* picture;
  std::vector<FormatItem> items;
  const char* written;
};

TEST(PrintFormatted, Pictures) {
  using S = std::string_view;
  // A minus sign takes one of the integer positions. "###.##" is six wide, so -2.14 becomes "
  // -2.14", while -100.50 needs seven characters and is written in full behind a "%". The exponent
  // form depends on the excess: 123456 in "##" is four digits over and stays in full, 1.0e10 has
  // eleven digits and does not.
  const PictureCase cases[] = {
      {"forward gain", "& Gain ###.## dBd", {S("Forward"), 5.3f}, "Forward Gain   5.30 dBd"},
      {"negative gain", "& Gain ###.## dBd", {S("Maximum"), -2.14f}, "Maximum Gain  -2.14 dBd"},
      {"sign overflows", "& Gain ###.## dBd", {S("Forward"), -100.5f}, "Forward Gain %-100.50 dBd"},
      {"zero integer part", "& Gain ###.## dBd", {S("Forward"), 0.5f}, "Forward Gain   0.50 dBd"},
      {"cutoff", "Enter Y-axis gain cutoff [now ### dB]: ", {-50.0f}, "Enter Y-axis gain cutoff [now -50 dB]: "},
      {"short cutoff", "Enter Y-axis gain cutoff [now ### dB]: ", {-5.0f}, "Enter Y-axis gain cutoff [now  -5 dB]: "},
      {"literal minus", "  -##", {10.0f}, "  -10"},
      {"digits overflow", "  -##", {100.0f}, "  -%100"},
      {"literal minus and point", "-##.#", {2.5f}, "- 2.5"},
      {"rounds up to a fourth digit", "& Gain ###.## dBd", {S("Forward"), 999.996f}, "Forward Gain %1000.00 dBd"},
      {"stored below the half", "& Gain ###.## dBd", {S("Forward"), 999.995f}, "Forward Gain 999.99 dBd"},
      {"half away from zero", "##.#", {-0.25f}, "-0.3"},
      {"half away from zero, positive", "#.#", {0.25f}, "0.3"},
      {"negative below one", "##.##", {-0.5f}, "-0.50"},
      {"negative below one, no room for 0", "#.##", {-0.5f}, "-.50"},
      {"no room for 0", ".##", {0.25f}, ".25"},
      {"point without # is literal", "###.", {7.0f}, "  7."},
      {"rounding to an integer", "###", {-2.5f}, " -3"},
      {"string field neither padded nor cut", "[&]", {S("a long string")}, "[a long string]"},
      {"more items start over", "<##>", {1.0f, 22.0f}, "< 1><22>"},
      {"literal after the last field", "## dB", {3.0f}, " 3 dB"},
      {"stops at a field without an item", "a ## b ## c", {4.0f}, "a  4 b "},
      {"exponent form past four extra positions", "##", {1.0e10f}, "%1.000000E+10"},
      {"four extra positions stay in full", "##", {123456.0f}, "%123456"},
      {"negative exponent form", "#.#", {-123456789.0f}, "%-1.234568E+08"},
  };
  for (const PictureCase& c : cases) EXPECT_EQ(formatted(c.picture, c.items), c.written) << c.name;
}

// Columns 75 to 80 leave six cells, so "Forwar" ends row 10 and the other characters run on from
// column 1 of row 11. The line end asked for by the last argument then puts the cursor at row 12,
// column 1.
TEST(PrintFormatted, WritesAtTheCursorWithoutTheFitTest) {
  GraphicsSurface g;
  g.surface.moveCursor(10, 75);
  const FormatItem items[] = {std::string_view("Forward"), 5.3f};
  g.surface.printFormatted("& Gain ###.## dBd", items, true);
  EXPECT_EQ(shadowText(g.surface, 0, 10, 75), "Forwar");
  EXPECT_EQ(shadowText(g.surface, 0, 11), "d Gain   5.30 dBd");
  EXPECT_EQ(g.surface.cursorRow(), 12);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
}

TEST(FormatNumberField, RoundsTheExactSingleHalfAwayFromZero) {
  // n counts the integer positions and m the decimals, with -1 for a field without a point.
  // Rounding comes before the width test: 9.5 in one position becomes 10, which no longer fits and
  // gets the "%".
  const struct {
    float value;
    int n, m;
    const char* text;
  } cases[] = {
      {0.125f, 1, 2, "0.13"},    // exactly a half at the third decimal
      {-0.125f, 2, 2, "-0.13"},  //
      {2.675f, 1, 2, "2.67"},    // stored as 2.67499...
      {1.005f, 1, 2, "1.00"},    // stored as 1.00499...
      {9.5f, 1, -1, "%10"},      //
      {-9.96f, 3, 1, "-10.0"},   //
      {0.0f, 3, 2, "  0.00"},    //
      {1e-30f, 1, 3, "0.000"},   //
      {5.0f, 4, -1, "   5"},     //
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumberField(c.value, c.n, c.m), c.text) << c.value;
}

}  // namespace
}  // namespace lobeview::testing
