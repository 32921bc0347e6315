// Parsing of the lobeview command line. Options take their values after "=" (--keys=AB) or, as getopt_long has
// people used to, as the next word (--keys AB); the words that are not options are the plot-file text, handed to
// the viewer as the old program got its command tail.
#include "pldriver/command_line.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "pldriver/key_script.h"

namespace lobeview {

namespace {

constexpr int kLargestScale = 8;

std::optional<DriverChoice> driverNamed(std::string_view name) {
  if (name == "auto") return DriverChoice::automatic;
  if (name == "window") return DriverChoice::window;
  if (name == "terminal") return DriverChoice::terminal;
  if (name == "headless") return DriverChoice::headless;
  return std::nullopt;
}

std::optional<Phosphor> phosphorNamed(std::string_view name) {
  if (name == "white") return Phosphor::white;
  if (name == "green") return Phosphor::green;
  if (name == "amber") return Phosphor::amber;
  return std::nullopt;
}

std::optional<int> scaleNamed(std::string_view text) {
  int scale = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (scale < 1 || scale > kLargestScale) return std::nullopt;
  return scale;
}

// One option word: "--name" or "--name=value". An option that needs a value and has none after "=" takes the next
// word, whatever it looks like (so "--output -" is standard output), and sets tookNext. False (with error) when it
// is not a known option.
bool applyOption(std::string_view word, const std::string_view* next, CommandLineOptions& options,
                 CommandLineAction& action, bool& tookNext, std::string& error) {
  const std::size_t equals = word.find('=');
  const std::string_view name = word.substr(0, equals);
  bool hasValue = equals != std::string_view::npos;
  std::string_view value = hasValue ? word.substr(equals + 1) : std::string_view{};

  if (name == "--report" || name == "--from-nec" || name == "--force" || name == "--all-frequencies") {
    if (hasValue) {
      error = "option '" + std::string(name) + "' takes no value";
      return false;
    }
    if (name == "--force") {
      options.fromNec.force = true;
      return true;
    }
    if (name == "--all-frequencies") {
      options.fromNec.allFrequencies = true;
      return true;
    }
    const ProgramMode mode = name == "--report" ? ProgramMode::report : ProgramMode::fromNec;
    if (options.mode != ProgramMode::view && options.mode != mode) {
      error = "--report and --from-nec exclude each other";
      return false;
    }
    options.mode = mode;
    return true;
  }

  if (name == "--help" || name == "-h" || name == "--version") {
    if (hasValue) {
      error = "option '" + std::string(name) + "' takes no value";
      return false;
    }
    action = name == "--version" ? CommandLineAction::version : CommandLineAction::help;
    return true;
  }

  struct ValueOption {
    std::string_view name;
    std::string_view shape;
  };
  static constexpr ValueOption kValueOptions[] = {
      {"--driver", "--driver=auto|window|terminal|headless"},
      {"--keys", "--keys=SCRIPT"},
      {"--snapshot", "--snapshot=FILE.png"},
      {"--dump", "--dump=FILE"},
      {"--dump-text", "--dump-text=FILE"},
      {"--scale", "--scale=N"},
      {"--phosphor", "--phosphor=white|green|amber"},
      {"--format", "--format=text|csv|json"},
      {"--elevation", "--elevation=DEG"},
      {"--frequency", "--frequency=MHz"},
      {"--forward", "--forward=DEG"},
      {"--output", "--output=FILE.plt|-"},
      {"--picture", "--picture=FILE.png"},
  };
  const ValueOption* known = nullptr;
  for (const ValueOption& option : kValueOptions) {
    if (option.name == name) known = &option;
  }
  if (!known) {
    error = "unknown option '" + std::string(word) + "'";
    return false;
  }
  const std::string shape(known->shape);
  if (!hasValue && next) {
    value = *next;
    hasValue = true;
    tookNext = true;
  }
  if (!hasValue) {
    error = "option '" + std::string(name) + "' needs a value: " + shape;
    return false;
  }

  if (name == "--driver") {
    const std::optional<DriverChoice> driver = driverNamed(value);
    if (!driver) {
      error = "unknown driver '" + std::string(value) + "': " + shape;
      return false;
    }
    options.driver = *driver;
  } else if (name == "--keys") {
    std::string reason;
    std::optional<std::vector<std::string>> keys = parseKeyScript(value, reason);
    if (!keys) {
      error = "--keys: " + reason;
      return false;
    }
    options.keys = std::move(*keys);
  } else if (name == "--scale") {
    const std::optional<int> scale = scaleNamed(value);
    if (!scale) {
      error = "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not '" +
              std::string(value) + "'";
      return false;
    }
    options.window.scale = *scale;
  } else if (name == "--phosphor") {
    const std::optional<Phosphor> phosphor = phosphorNamed(value);
    if (!phosphor) {
      error = "unknown phosphor '" + std::string(value) + "': " + shape;
      return false;
    }
    options.window.phosphor = *phosphor;
  } else if (name == "--format") {
    if (value == "text")
      options.reportFormat = ReportFormat::text;
    else if (value == "csv")
      options.reportFormat = ReportFormat::csv;
    else if (value == "json")
      options.reportFormat = ReportFormat::json;
    else {
      error = "unknown format '" + std::string(value) + "': " + shape;
      return false;
    }
  } else if (name == "--elevation" || name == "--frequency" || name == "--forward") {
    float number = 0.0f;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || !(number == number)) {
      error = "option '" + std::string(name) + "' takes a number: " + shape;
      return false;
    }
    // from_chars takes "inf" and "infinity": no frequency, elevation or direction is infinite.
    if (!std::isfinite(number)) {
      error = "option '" + std::string(name) + "' takes a finite number: " + shape;
      return false;
    }
    if (name == "--forward")
      options.fromNec.cuts.forwardDeg = number;
    else if (name == "--elevation")
      options.fromNec.cuts.elevationDeg = number;
    else
      options.fromNec.cuts.frequencyMHz = number;
  } else {
    if (value.empty()) {
      error = "option '" + std::string(name) + "' needs a file name: " + shape;
      return false;
    }
    std::string& path = name == "--snapshot"  ? options.snapshotPath
                        : name == "--picture" ? options.picturePath
                        : name == "--dump"    ? options.dumpPath
                        : name == "--output"  ? options.fromNec.output
                                              : options.dumpTextPath;
    path = std::string(value);
  }
  return true;
}

}  // namespace

CommandLineAction parseCommandLine(std::span<const std::string_view> args, CommandLineOptions& options,
                                   std::string& error) {
  std::vector<std::string_view> words;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      CommandLineAction action = CommandLineAction::run;
      bool tookNext = false;
      const std::string_view* next = i + 1 < args.size() ? &args[i + 1] : nullptr;
      if (!applyOption(arg, next, options, action, tookNext, error)) return CommandLineAction::usageError;
      if (action != CommandLineAction::run) return action;
      if (tookNext) ++i;
    } else {
      words.push_back(arg);
    }
  }
  if (options.mode == ProgramMode::report && words.empty()) {
    error = "--report needs at least one PLOTFILE";
    return CommandLineAction::usageError;
  }
  if (options.mode == ProgramMode::fromNec) {
    if (words.size() != 1) {
      error = "--from-nec takes one NEC_OUTPUT file";
      return CommandLineAction::usageError;
    }
    options.fromNec.necOutput = std::string(words.front());
  }
  options.words.assign(words.begin(), words.end());
  options.plotFileText.clear();
  for (const std::string_view word : words) {
    if (!options.plotFileText.empty()) options.plotFileText += ' ';
    options.plotFileText += word;
  }
  return CommandLineAction::run;
}

std::string usageText() {
  return "Usage: lobeview [OPTIONS] [PLOTFILE ...]\n"
         "       lobeview --report [--format=text|csv|json] PLOTFILE...\n"
         "       lobeview --from-nec NEC_OUTPUT [--elevation=DEG] [--frequency=MHz|--all-frequencies]\n"
         "                [--forward=DEG] [--output=FILE.plt|-] [--force]\n"
         "Shows the antenna radiation pattern of a plot file (.plt). The PLOTFILE words, joined with blanks, name\n"
         "the file; without them lobeview asks for one. A comma in the name (yagi,q) leaves out the exit banner.\n"
         "A name opens the file of that name when it ends in .plt, else the name with .plt appended, else the\n"
         "name up to its first '.' with .plt, in any letter case. Two words that each name a plot file (and not\n"
         "one file together) are two antennas: the first is shown, the second is ready for comparison (Space).\n"
         "nec2c output named as it is (yagi.out) is shown as the plot file --from-nec would write, with the cuts\n"
         "that --elevation=DEG, --frequency=MHz and --forward=DEG choose.\n"
         "\n"
         "Options:\n"
         "  --driver=auto|window|terminal|headless\n"
         "                                 where the plots go: a window (needs a display), pictures in this terminal\n"
         "                                 (sixel or kitty graphics), nowhere (keys only from --keys), or (default)\n"
         "                                 the window when a display can be opened, else the terminal if it shows\n"
         "                                 pictures\n"
         "  --scale=N                      window size: N times across, 1.5 N times down (default 2)\n"
         "  --phosphor=white|green|amber   the screen colour of the window or terminal pictures (default white)\n"
         "  --keys=SCRIPT                  keys typed at the plot before any live key; {Enter} {Esc} {Space}\n"
         "                                 {Bksp} {Tab} {F1}..{F12} {Up} {Down} {Left} {Right} {Home} {End}\n"
         "                                 {PgUp} {PgDn} {Ins} {Del} for other keys, {{ for a '{'\n"
         "  --snapshot=FILE.png            write the shown page as a 720 x 348 grey PNG\n"
         "  --picture=FILE.png             write the shown page as the window shows it: 720 N x 522 N at --scale N,\n"
         "                                 in the --phosphor colour (RGB)\n"
         "  --dump=FILE                    write the memory of both graphics pages (65,536 bytes)\n"
         "  --dump-text=FILE               write the text cells of both pages (4,000 bytes)\n"
         "  --report                       print peak gain, beamwidth, front-to-back and take-off angle of each\n"
         "                                 PLOTFILE and cut instead of showing them (--format=text|csv|json)\n"
         "  --from-nec                     write the plot file for an nec2c output file (--elevation=DEG of the\n"
         "                                 azimuth cut, --frequency=MHz, --output=FILE.plt or - for standard\n"
         "                                 output, --force to replace; --all-frequencies writes one file per\n"
         "                                 frequency, BASE_<kHz>kHz.plt; --forward=DEG takes phi DEG as forward)\n"
         "  --help, --version              print this help or the version and exit\n"
         "  --                             end of the options\n"
         "An option's value may also be the next word: --keys P, --output yagi.plt.\n"
         "Snapshot, picture and dumps are written when the key script runs out or when the plot is left.\n"
         "In the window, Print Screen saves the picture as lobeview-YYYYMMDD-HHMMSS.png in the current directory.\n"
         "\n"
         "Keys at the plot: F1 help, Enter azimuth/elevation, P polar/rectangular, L log/linear scale,\n"
         "Y gain cutoff, A load a comparison antenna, Space switch antennas, N relative gain, Esc quit.\n";
}

}  // namespace lobeview
