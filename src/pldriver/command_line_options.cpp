// The options of the lobeview command line, one row each: its name, the shape of its value, its lines in --help and
// what it does. A new option is a new row; the parser and --help read nothing else.
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "pldriver/command_line.h"
#include "pldriver/key_script.h"

namespace lobeview {

namespace {

// The upper bound of --scale. The check in scaleNamed and the error text of the --scale row both
// read it, so raising it here changes the two together.
constexpr int kLargestScale = 8;

// Matches the whole name and its case exactly: "Window" or "win" gives nullopt, which the --driver
// row turns into its error. These names are also written out in kDriverShape, which is what the
// user is shown, so a new driver has to be added in both places.
std::optional<DriverChoice> driverNamed(std::string_view name) {
  if (name == "auto") return DriverChoice::automatic;
  if (name == "window") return DriverChoice::window;
  if (name == "terminal") return DriverChoice::terminal;
  if (name == "headless") return DriverChoice::headless;
  return std::nullopt;
}

// The same exact matching as driverNamed; its names are kept in step with kPhosphorShape by hand.
std::optional<Phosphor> phosphorNamed(std::string_view name) {
  if (name == "white") return Phosphor::white;
  if (name == "green") return Phosphor::green;
  if (name == "amber") return Phosphor::amber;
  return std::nullopt;
}

// Reads a whole decimal number from 1 to kLargestScale. from_chars takes no leading blank and no
// plus sign, so " 2" and "+2" fail as "abc" does.
std::optional<int> scaleNamed(std::string_view text) {
  int scale = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
  // from_chars stops without an error at the first character it cannot use, so the end pointer has
  // to be compared too: "3x" parses as 3 with end at the 'x' and is refused here.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // A minus sign does parse, so the lower bound is what refuses "-2" as well as "0"; "9" falls to
  // the upper one.
  if (scale < 1 || scale > kLargestScale) return std::nullopt;
  return scale;
}

// "683x495": the box a picture is fitted to.
constexpr int kLargestPictureSide = 16384;
// Splits at the first lower-case 'x' and reads each side as a whole number. "683x495" splits at
// index 3 into "683" and "495"; "683X495" has no 'x' to split at and gives nullopt.
std::optional<PictureSize> pictureSizeNamed(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  PictureSize size;
  // Each pair couples a piece of the text with a pointer to the field it fills, so width and
  // height go through the same checks. The pointers lead into the local size, which is returned
  // only when both sides pass.
  for (auto [part, side] : {std::pair{text.substr(0, x), &size.width}, std::pair{text.substr(x + 1), &size.height}}) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *side);
    // Refuses a missing side ("683x") and leftover characters: in "683x495x2" the second part is
    // "495x2", and the parse ends at its 'x'.
    if (part.empty() || ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
    if (*side < 1 || *side > kLargestPictureSide) return std::nullopt;
  }
  return size;
}

// The report and the conversion are modes of their own; one run is one of them.
bool chooseMode(ProgramMode mode, CommandLineOptions& options, std::string& error) {
  // The view mode stands for "nothing chosen yet", so the first mode option wins and naming the
  // same mode again is fine. Only a change from one chosen mode to the other fails, whichever of
  // the two options comes first.
  if (options.mode != ProgramMode::view && options.mode != mode) {
    error = "--report and --from-nec exclude each other";
    return false;
  }
  options.mode = mode;
  return true;
}

// A number of the NEC conversion's cuts.
bool cutNumber(std::string_view name, std::string_view shape, std::string_view value, float& number,
               std::string& error) {
  // On failure, number may already have been written: "14.2x" stores 14.2 before the leftover 'x'
  // is noticed. Callers must not use it after a false return.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars also accepts "nan". A NaN is the one value unequal to itself, so the last test
  // catches it.
  if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || !(number == number)) {
    error = "option '" + std::string(name) + "' takes a number: " + std::string(name) + "=" + std::string(shape);
    return false;
  }
  // from_chars takes "inf" and "infinity": no frequency, elevation or direction is infinite.
  if (!std::isfinite(number)) {
    error = "option '" + std::string(name) + "' takes a finite number: " + std::string(name) + "=" + std::string(shape);
    return false;
  }
  return true;
}

// Takes any text but an empty one and does not look at the file system. The name and shape serve
// only the error text; a row's apply cannot see its own row, so each caller repeats them and they
// must match the row's first two fields.
bool filePath(std::string_view name, std::string_view shape, std::string_view value, std::string& path,
              std::string& error) {
  if (value.empty()) {
    error = "option '" + std::string(name) + "' needs a file name: " + std::string(name) + "=" + std::string(shape);
    return false;
  }
  path = std::string(value);
  return true;
}

// Shown in --help and in the error for an unknown driver. It is text only: driverNamed decides
// what is accepted.
constexpr std::string_view kDriverShape = "auto|window|terminal|headless";
constexpr std::string_view kPhosphorShape = "white|green|amber";
// The words the --format row compares against, for display; a new format needs its own branch
// there too.
constexpr std::string_view kFormatShape = "text|csv|json";

using Action = CommandLineAction;
using Options = CommandLineOptions;

// The apply field is a plain function pointer, so the lambdas capture nothing and reach the
// outside only through their parameters. That also lets the table be a compile-time constant.
// Options given twice mostly overwrite their earlier value. A row with empty help needs its
// description in another row's lines, as --format has in --report's.
constexpr CommandLineOption kOptions[] = {
    {"--driver", kDriverShape,
     "where the plots go: a window (needs a display), pictures in this terminal\n"
     "(sixel or kitty graphics; the plot in braille characters where it shows\n"
     "none), nowhere (keys only from --keys), or (default) the window when a\n"
     "display can be opened, else this terminal",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       const std::optional<DriverChoice> driver = driverNamed(value);
       if (!driver) {
         error = "unknown driver '" + std::string(value) + "': --driver=" + std::string(kDriverShape);
         return false;
       }
       // Reached only with a known name, so a refused value leaves the earlier choice in place.
       options.driver = *driver;
       return true;
     }},
    {"--scale", "N",
     "window size: N times across, 1.5 N times down (default: the largest\n"
     "that fits the screen; a picture: 2)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       const std::optional<int> scale = scaleNamed(value);
       if (!scale) {
         error = "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not '" +
                 std::string(value) + "'";
         return false;
       }
       // The number and its flag are set together: scaleGiven records that the user asked for a
       // scale, which the number alone need not show.
       options.window.scale = *scale;
       options.window.scaleGiven = true;
       return true;
     }},
    {"--sharp", "",
     "above scale 1, show the largest whole scale centred instead of\n"
     "fitting the picture smoothly to the window (and --picture-size)",
     [](std::string_view, Options& options, Action&, std::string&) {
       options.window.sharp = true;
       return true;
     }},
    {"--phosphor", kPhosphorShape, "the screen colour of the window or terminal pictures (default white)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       const std::optional<Phosphor> phosphor = phosphorNamed(value);
       if (!phosphor) {
         error = "unknown phosphor '" + std::string(value) + "': --phosphor=" + std::string(kPhosphorShape);
         return false;
       }
       options.window.phosphor = *phosphor;
       return true;
     }},
    {"--keys", "SCRIPT",
     "keys typed at the plot before any live key; {Enter} {Esc} {Space}\n"
     "{Bksp} {Tab} {F1}..{F12} {Up} {Down} {Left} {Right} {Home} {End}\n"
     "{PgUp} {PgDn} {Ins} {Del} for other keys, {{ for a '{'",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       std::string reason;
       // parseKeyScript gives either the split keys or a reason; the option's name is put before
       // the reason here.
       std::optional<std::vector<std::string>> keys = parseKeyScript(value, reason);
       if (!keys) {
         error = "--keys: " + reason;
         return false;
       }
       // A second --keys replaces the first script and does not add to it.
       options.keys = std::move(*keys);
       return true;
     }},
    {"--snapshot", "FILE.png", "write the shown page as a 720 x 348 grey PNG",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       return filePath("--snapshot", "FILE.png", value, options.snapshotPath, error);
     }},
    {"--picture", "FILE.png",
     "write the shown page as the window shows it: 720 N x 522 N at --scale N,\n"
     "in the --phosphor colour (RGB)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       return filePath("--picture", "FILE.png", value, options.picturePath, error);
     }},
    {"--animate", "FILE.gif",
     "write one looping animated GIF of the shown view at every frequency of\n"
     "the sweep shown (a quarter of a second each)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       return filePath("--animate", "FILE.gif", value, options.animatePath, error);
     }},
    {"--picture-size", "WIDTHxHEIGHT",
     "write the picture the window shows at that size instead: the largest\n"
     "of its shape that fits, grey where page pixels share a picture pixel",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       const std::optional<PictureSize> size = pictureSizeNamed(value);
       if (!size) {
         error = "--picture-size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestPictureSide) +
                 ", not '" + std::string(value) + "'";
         return false;
       }
       // pictureSizeNamed refuses sides below 1, so a stored 0 x 0 can only mean that the option
       // was not given.
       options.pictureSize = *size;
       return true;
     }},
    {"--dump", "FILE", "write the memory of both graphics pages (65,536 bytes)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       return filePath("--dump", "FILE", value, options.dumpPath, error);
     }},
    {"--dump-text", "FILE", "write the text cells of both pages (4,000 bytes)",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       return filePath("--dump-text", "FILE", value, options.dumpTextPath, error);
     }},
    {"--each", "",
     "a run of its own for every PLOTFILE word, with the same keys; {} in the\n"
     "snapshot, picture and dump names stands for the file's base name",
     [](std::string_view, Options& options, Action&, std::string&) {
       options.each = true;
       return true;
     }},
    {"--report", "",
     "print peak gain, beamwidth, front-to-back and take-off angle of each\n"
     "PLOTFILE and cut instead of showing them (--format=text|csv|json;\n"
     "--at-elevation=5,10,15,20 adds the gains there, --z0=OHMS the SWR's\n"
     "reference, 50 by default; --report --help defines every figure)",
     [](std::string_view, Options& options, Action&, std::string& error) {
       // Fails when --from-nec or --convert has already chosen the other mode.
       return chooseMode(ProgramMode::report, options, error);
     }},
    {"--compare", "",
     "with --report: one table of every PLOTFILE's peak, beamwidth, front-to-\n"
     "back, front-to-rear and take-off, each with its difference to the first",
     [](std::string_view, Options& options, Action&, std::string&) {
       options.reportFigures.compare = true;
       return true;
     }},
    {"--format", kFormatShape, "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       // Stored without a look at the mode, so --format may stand before or after --report.
       if (value == "text")
         options.reportFormat = ReportFormat::text;
       else if (value == "csv")
         options.reportFormat = ReportFormat::csv;
       else if (value == "json")
         options.reportFormat = ReportFormat::json;
       else {
         error = "unknown format '" + std::string(value) + "': --format=" + std::string(kFormatShape);
         return false;
       }
       return true;
     }},
    {"--at-elevation", "DEG,...", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       std::vector<float>& angles = options.reportFigures.atElevationDeg;
       // Emptied first, so a repeated --at-elevation replaces the earlier list.
       angles.clear();
       // Takes one item per turn. For "5,10" the first item is "5", and dropping it with its comma
       // leaves "10"; that item is as long as the rest, so the list ends there. The loop has no
       // condition of its own: it ends by a return.
       for (std::string_view rest = value;;) {
         const std::string_view item = rest.substr(0, rest.find(','));
         float deg = 0.0f;
         const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), deg);
         // The range test is written as a negated "inside", because a NaN fails both comparisons
         // and is refused that way; infinities fall outside. An empty item, as in "5,,10" or after
         // the last comma of "5,", is an error too.
         if (item.empty() || ec != std::errc{} || end != item.data() + item.size() ||
             !(deg >= -90.0f && deg <= 90.0f)) {
           error = "--at-elevation takes elevations from -90 to 90 deg, separated by commas: --at-elevation=DEG,...";
           return false;
         }
         // Tested before the item is added, so exactly kMostElevationAngles items are accepted and
         // the next one fails.
         if (angles.size() == kMostElevationAngles) {
           error = "--at-elevation takes at most " + std::to_string(kMostElevationAngles) + " elevations";
           return false;
         }
         angles.push_back(deg);
         // With no comma left, find gives npos and substr returns the whole rest, so equal sizes
         // mark the last item. Otherwise a comma follows, which makes it valid to remove one
         // character more than the item below.
         if (item.size() == rest.size()) return true;
         rest.remove_prefix(item.size() + 1);
       }
     }},
    {"--z0", "OHMS", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       double ohms = 0.0;
       const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ohms);
       // Both bounds are exclusive. Zero, negative values, infinity and, through the negation, NaN
       // are all refused.
       if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || !(ohms > 0.0 && ohms < 1e9)) {
         error = "--z0 takes a reference impedance in ohms above 0: --z0=OHMS";
         return false;
       }
       options.reportFigures.z0Ohms = ohms;
       return true;
     }},
    {"--from-nec", "",
     "write the plot file for an nec2c output file (--elevation=DEG of the\n"
     "azimuth cut, --frequency=MHz, --output=FILE.plt or - for standard\n"
     "output, --force to replace; --all-frequencies writes one file per\n"
     "frequency, BASE_<kHz>kHz.plt; --forward=DEG takes phi DEG as forward;\n"
     "with --snapshot or --picture, one picture per frequency of the sweep\n"
     "shown, BASE_<kHz>kHz.png)",
     [](std::string_view, Options& options, Action&, std::string& error) {
       return chooseMode(ProgramMode::fromNec, options, error);
     }},
    {"--convert", "",
     "write the plot file for a pattern file of any format lobeview opens\n"
     "(nec2c, NEC-2D or NEC-2 output, MSI/Planet, Radio Mobile, NSMA, FF Tab,\n"
     "MININEC CSV, measurements), with --from-nec's options and rules",
     [](std::string_view, Options& options, Action&, std::string& error) {
       // The conversion shares the mode of --from-nec, so the two options may be given together.
       // Nothing in this table clears anyFormat again, so it holds whichever of them comes last.
       options.fromNec.anyFormat = true;
       return chooseMode(ProgramMode::fromNec, options, error);
     }},
    {"--elevation", "DEG", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       float number = 0.0f;
       // Parsed into a local first, so a refused value never reaches the cuts.
       if (!cutNumber("--elevation", "DEG", value, number, error)) return false;
       options.fromNec.cuts.elevationDeg = number;
       return true;
     }},
    {"--frequency", "MHz", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       float number = 0.0f;
       if (!cutNumber("--frequency", "MHz", value, number, error)) return false;
       options.fromNec.cuts.frequencyMHz = number;
       return true;
     }},
    {"--forward", "DEG", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       // Here cutNumber writes straight into forwardDeg, without a local between.
       return cutNumber("--forward", "DEG", value, options.fromNec.cuts.forwardDeg, error);
     }},
    {"--output", "FILE.plt|-", "",
     [](std::string_view value, Options& options, Action&, std::string& error) {
       // The "-" for standard output is an ordinary non-empty value to filePath and is stored as
       // it stands.
       return filePath("--output", "FILE.plt|-", value, options.fromNec.output, error);
     }},
    {"--force", "", "",
     [](std::string_view, Options& options, Action&, std::string&) {
       options.fromNec.force = true;
       return true;
     }},
    {"--all-frequencies", "", "",
     [](std::string_view, Options& options, Action&, std::string&) {
       options.fromNec.allFrequencies = true;
       return true;
     }},
    {"--help", "", "print this help or the version and exit",
     [](std::string_view, Options&, Action& action, std::string&) {
       // Returns true because asking for help is no error; the changed action is what tells the
       // parser to stop.
       action = CommandLineAction::help;
       return true;
     },
     "--help, --version"},
    {"-h", "", "",
     [](std::string_view, Options&, Action& action, std::string&) {
       action = CommandLineAction::help;
       return true;
     }},
    {"--version", "", "",
     [](std::string_view, Options&, Action& action, std::string&) {
       // Its help is empty because the --help row describes both, under a label that names the
       // two.
       action = CommandLineAction::version;
       return true;
     }},
};

}  // namespace

// The table has static storage, so the span and the string views in its rows stay valid for the
// whole run.
std::span<const CommandLineOption> commandLineOptions() { return kOptions; }

}  // namespace lobeview
