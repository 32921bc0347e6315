// The command line of the lobeview program: options for the platform (driver, window, key script, snapshot and
// dumps) and the plot-file words, which are the viewer's own command-line text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/picture_scale.h"
#include "pldriver/window_driver.h"
#include "report/report.h"

namespace lobeview {

enum class DriverChoice { automatic, window, terminal, headless };

// What the program does: the viewer, the pattern report of --report, or the conversion of --from-nec.
enum class ProgramMode { view, report, fromNec };

struct CommandLineOptions {
  DriverChoice driver = DriverChoice::automatic;
  WindowOptions window;
  std::vector<std::string> keys;  // pollKey strings of the --keys script
  std::string snapshotPath;       // empty: not asked for
  std::string picturePath;        // the shown page as the window shows it
  std::string animatePath;        // --animate: every frequency of the sweep shown as one animated GIF
  PictureSize pictureSize;        // --picture-size: the box the picture is fitted to; 0 x 0: --scale's size
  std::string dumpPath;
  std::string dumpTextPath;
  std::string plotFileText;  // the PLOTFILE words joined with single blanks
  bool each = false;         // --each: a run of its own for every PLOTFILE word

  ProgramMode mode = ProgramMode::view;
  std::vector<std::string> words;  // the words that are not options (the report's files, the nec2c output)
  ReportFormat reportFormat = ReportFormat::text;
  ReportFigureOptions reportFigures;  // --at-elevation, --z0
  FromNecOptions fromNec;
};

enum class CommandLineAction { run, help, version, usageError };

// Parses the arguments after the program name. Options may stand anywhere before "--" and take their values as
// "--name=value" or "--name value"; every other word is a PLOTFILE word. usageError leaves the reason in error.
CommandLineAction parseCommandLine(std::span<const std::string_view> args, CommandLineOptions& options,
                                   std::string& error);

// One option of the command line, one row of the table that the parser and --help's option list are made from.
// shape: what the value looks like ("N", "auto|window|terminal|headless"); empty for an option without a value.
// help: its lines in the --help list ("\n" between them); empty: described in another row's lines.
// apply: puts a value (empty for an option without one) into the options, or says in error why it cannot; it may
// also end the parse with another action (--help).
// label: what the --help list shows for it, when that is not the option itself (NAME=SHAPE or NAME).
struct CommandLineOption {
  std::string_view name;
  std::string_view shape;
  std::string_view help;
  bool (*apply)(std::string_view value, CommandLineOptions& options, CommandLineAction& action, std::string& error);
  std::string_view label = {};
};

// Every option, in the order of the --help list (src/pldriver/command_line_options.cpp).
std::span<const CommandLineOption> commandLineOptions();

// --each: a word's base name (the file name up to a comma, without its directory and its last extension), and an
// output name with every "{}" of pattern replaced by it.
std::string eachBaseName(std::string_view word);
std::string eachOutputName(std::string_view pattern, std::string_view word);

// The --help text.
std::string usageText();

}  // namespace lobeview
