// Parsing of the lobeview command line. Options take their values after "=" (--keys=AB) or, as getopt_long has
// people used to, as the next word (--keys AB); the words that are not options are the plot-file text, handed to
// the viewer as the old program got its command tail.
#include "pldriver/command_line.h"

#include <set>
#include <utility>

namespace lobeview {

namespace {

constexpr std::size_t kHelpColumn = 33;  // where the lines of an option's help start in the --help list

const CommandLineOption* optionNamed(std::string_view name) {
  for (const CommandLineOption& option : commandLineOptions())
    if (option.name == name) return &option;
  return nullptr;
}

// One option word: "--name" or "--name=value". An option that needs a value and has none after "=" takes the next
// word, whatever it looks like (so "--output -" is standard output), and sets tookNext. False (with error) when it
// is not a known option or its value does not do.
bool applyOption(std::string_view word, const std::string_view* next, CommandLineOptions& options,
                 CommandLineAction& action, bool& tookNext, std::string& error) {
  const std::size_t equals = word.find('=');
  const std::string_view name = word.substr(0, equals);
  bool hasValue = equals != std::string_view::npos;
  std::string_view value = hasValue ? word.substr(equals + 1) : std::string_view{};
  const CommandLineOption* option = optionNamed(name);
  if (option && option->shape.empty()) {
    if (hasValue) {
      error = "option '" + std::string(name) + "' takes no value";
      return false;
    }
    return option->apply({}, options, action, error);
  }
  if (!option) {
    error = "unknown option '" + std::string(word) + "'";
    return false;
  }
  if (!hasValue && next) {
    value = *next;
    hasValue = true;
    tookNext = true;
  }
  if (!hasValue) {
    error = "option '" + std::string(name) + "' needs a value: " + std::string(name) + "=" + std::string(option->shape);
    return false;
  }
  return option->apply(value, options, action, error);
}

// The --help list: each option that has lines of its own, its label in the first column and its lines beside it.
std::string optionList() {
  std::string list;
  for (const CommandLineOption& option : commandLineOptions()) {
    if (option.help.empty()) continue;
    std::string label(option.label);
    if (label.empty())
      label =
          option.shape.empty() ? std::string(option.name) : std::string(option.name) + "=" + std::string(option.shape);
    std::string line = "  " + label;
    // A label too wide for the first column has its help start on the next line.
    if (line.size() + 1 > kHelpColumn) {
      list += line + "\n";
      line.clear();
    }
    std::string_view help = option.help;
    for (;;) {
      line.resize(kHelpColumn, ' ');
      const std::size_t end = help.find('\n');
      list += line + std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      line.clear();
    }
  }
  return list;
}

// --each: a viewer run of its own for every word, so its outputs need the word's base name in their names (a run
// must not overwrite the one before it), and two words of the same base name would write the same files.
bool checkEach(const CommandLineOptions& options, std::string& error) {
  if (options.mode != ProgramMode::view) {
    error = "--each applies to the viewer, not to --report or --from-nec";
    return false;
  }
  if (options.words.empty()) {
    error = "--each needs at least one PLOTFILE";
    return false;
  }
  const std::pair<const char*, const std::string*> outputs[] = {{"--snapshot", &options.snapshotPath},
                                                                {"--picture", &options.picturePath},
                                                                {"--dump", &options.dumpPath},
                                                                {"--dump-text", &options.dumpTextPath}};
  bool named = false;
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    if (path->find("{}") == std::string::npos && options.words.size() > 1) {
      error = std::string("--each: ") + option + " needs {} in its name for each file's base name";
      return false;
    }
    named = true;
  }
  if (!named) return true;
  std::set<std::string> bases;
  for (const std::string& word : options.words) {
    if (!bases.insert(eachBaseName(word)).second) {
      error = "--each: two files have the base name '" + eachBaseName(word) + "', and would write the same files";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string eachBaseName(std::string_view word) {
  std::string_view name = word.substr(0, word.find(','));  // what follows a comma is the run's, not the name's
  const std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::string eachOutputName(std::string_view pattern, std::string_view word) {
  const std::string base = eachBaseName(word);
  std::string name;
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern.compare(at, 2, "{}") == 0) {
      name += base;
      at += 2;
    } else {
      name += pattern[at++];
    }
  }
  return name;
}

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
      if (action == CommandLineAction::help) {
        // --report --help, in either order, is the report's own help.
        for (const std::string_view other : args)
          if (other == "--report") options.mode = ProgramMode::report;
      }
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
      error = options.fromNec.anyFormat ? "--convert takes one PATTERN_FILE" : "--from-nec takes one NEC_OUTPUT file";
      return CommandLineAction::usageError;
    }
    options.fromNec.necOutput = std::string(words.front());
  }
  options.words.assign(words.begin(), words.end());
  if (options.each && !checkEach(options, error)) return CommandLineAction::usageError;
  options.plotFileText.clear();
  for (const std::string_view word : words) {
    if (!options.plotFileText.empty()) options.plotFileText += ' ';
    options.plotFileText += word;
  }
  return CommandLineAction::run;
}

std::string usageText() {
  return "Usage: lobeview [OPTIONS] [PLOTFILE ...]\n"
         "       lobeview --report [--format=text|csv|json] [--at-elevation=DEG,...] [--z0=OHMS] PLOTFILE...\n"
         "       lobeview --from-nec NEC_OUTPUT [--elevation=DEG] [--frequency=MHz|--all-frequencies]\n"
         "                [--forward=DEG] [--output=FILE.plt|-] [--force]\n"
         "       lobeview --convert PATTERN_FILE [--frequency=MHz|--all-frequencies] [--forward=DEG]\n"
         "                [--output=FILE.plt|-] [--force]\n"
         "Shows the antenna radiation pattern of a plot file (.plt). The PLOTFILE words, joined with blanks, name\n"
         "the file; without them lobeview asks for one. A comma in the name (yagi,q) leaves out the exit banner.\n"
         "A name opens the file of that name when it ends in .plt, else the name with .plt appended, else the\n"
         "name up to its first '.' with .plt, in any letter case. Two words that each name a plot file (and not\n"
         "one file together) are two antennas: the first is shown, the second is ready for comparison (Space).\n"
         "nec2c output named as it is (yagi.out) is shown as the plot file --from-nec would write, with the cuts\n"
         "that --elevation=DEG, --frequency=MHz and --forward=DEG choose.\n"
         "\n"
         "Options:\n" +
         optionList() +
         "  --                             end of the options\n"
         "An option's value may also be the next word: --keys P, --output yagi.plt.\n"
         "Snapshot, picture and dumps are written when the key script runs out or when the plot is left.\n"
         "In the window, Ctrl+S (or Print Screen) saves the picture shown as lobeview-YYYYMMDD-HHMMSS.png in the\n"
         "current directory; F11 or Alt+Enter switches full screen on and off.\n"
         "\n"
         "Keys at the plot: F1 help, Enter azimuth/elevation, P polar/rectangular, L log/linear scale,\n"
         "Y gain cutoff, A load a comparison antenna, Space switch antennas, N relative gain, Esc quit.\n";
}

}  // namespace lobeview
