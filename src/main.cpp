// lobeview: the program. Parses the command line, builds the console and the plot driver the user asked for, and
// hands the plot-file words to the viewer's start-up. Everything else is the viewer's.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/terminal_text.h"
#include "control/file_reload.h"
#include "control/startup.h"
#include "control/sweep.h"
#include "control/viewer.h"
#include "display/scripted_driver.h"
#include "import/pattern_input.h"
#include "pldriver/animation.h"
#include "pldriver/command_line.h"
#include "pldriver/headless_driver.h"
#include "pldriver/inotify_watch.h"
#include "pldriver/nec_deck_run.h"
#include "pldriver/page_output.h"
#include "pldriver/picture.h"
#include "pldriver/signals.h"
#include "pldriver/stdio_stream.h"
#include "pldriver/terminal_console.h"
#include "pldriver/terminal_graphics_driver.h"
#include "pldriver/terminal_text_plot.h"
#include "pldriver/window_console.h"
#include "pldriver/window_driver.h"
#include "plotfile/chooser.h"
#include "report/report.h"

namespace {

using namespace lobeview;

// How long the terminal may take to say whether it shows pictures: a terminal answers at once, so the limit only
// bounds the wait on one that never answers. --driver=auto asks only when no window can be opened. Asked for by
// name, the terminal gets longer: through tmux on a loaded machine or a slow link the answer has taken over 3 s.
constexpr int kForcedTerminalWait = 10000;
constexpr int kAutomaticTerminalWait = 500;

// The driver asked for; null when there is none to be had (the viewer then reports the missing driver). A terminal
// driver that was asked for by name and cannot show pictures ends the run at once: terminalRefused says why.
// noDisplay: why no window could be opened when --driver=auto found neither a window nor a terminal for pictures.
std::unique_ptr<PlotDriver> makeDriver(const CommandLineOptions& options, std::string& terminalRefused,
                                       std::string& noDisplay) {
  switch (options.driver) {
    case DriverChoice::headless:
      return std::make_unique<HeadlessDriver>();
    case DriverChoice::window:
      return makeWindowDriver(options.window);
    case DriverChoice::terminal: {
      if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
        terminalRefused = "--driver=terminal needs a terminal on standard input and output";
        return nullptr;
      }
      TerminalGraphics graphics = probeTerminalGraphics(kForcedTerminalWait);
      // A terminal without pictures gets the plot in text characters, where libchafa is there to draw it.
      std::string noText;
      if (graphics.pictures == TerminalPictures::none && textPlotAvailable(noText))
        graphics.pictures = TerminalPictures::text;
      if (graphics.pictures == TerminalPictures::none) {
        terminalRefused = std::string(
                              "this terminal shows no pictures: it answers that it speaks neither sixel nor "
                              "kitty's graphics protocol") +
                          (graphics.tmux ? " (inside tmux: or tmux does not pass the question on; it needs "
                                           "set -g allow-passthrough on)"
                                         : "") +
                          ", and the plot cannot be drawn in text characters (" + noText +
                          "; install libchafa0); use xterm -ti vt340, kitty, foot, WezTerm or mlterm, or "
                          "--driver=window";
        return nullptr;
      }
      return makeTerminalGraphicsDriver(graphics, options.window.phosphor);
    }
    case DriverChoice::automatic: {
      std::unique_ptr<PlotDriver> window = makeWindowDriver(options.window);
      if (windowDisplayAvailable()) return window;
      noDisplay = window->failureReason();
      TerminalGraphics graphics = probeTerminalGraphics(kAutomaticTerminalWait);
      std::string noText;
      if (graphics.pictures == TerminalPictures::none && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 &&
          textPlotAvailable(noText))
        graphics.pictures = TerminalPictures::text;
      if (graphics.pictures != TerminalPictures::none)
        return makeTerminalGraphicsDriver(graphics, options.window.phosphor);
      break;
    }
  }
  return nullptr;
}

// Writes the snapshot, picture and dumps asked for; false when one of them could not be written (said on standard
// error).
constexpr int kAnimationFrameCentiseconds = 25;  // a quarter of a second a frequency

// A picture's name with the frequency before its extension: yagi.png at 14.15 MHz is yagi_14150kHz.png.
std::string withFrequency(const std::string& path, double mhz) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = extension ? path.substr(0, dot) : path;
  return base + "_" + frequencyNameText(mhz) + (extension ? path.substr(dot) : ".png");
}

// Each frequency of the sweep on display in turn, drawn in the view shown, then the frequency shown before again.
template <typename Each>
void forEachFrequency(Viewer& v, Each each) {
  const std::vector<double> frequencies = shownSweepFrequencies(v);
  const std::size_t before = shownSweepIndex(v);
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    showSweepFrequency(v, i);
    each(frequencies[i]);
  }
  if (!frequencies.empty()) showSweepFrequency(v, before);
}

bool writeOutputs(Viewer& v, const CommandLineOptions& options) {
  bool written = true;
  auto write = [&](const std::string& path, auto makeBytes) {
    if (path.empty()) return;
    std::string error;
    if (!writeFileBytes(path, makeBytes(), error)) {
      // The reason is what follows the name (of the file, its directory or its temporary file) in error.
      const std::size_t colon = error.rfind(": ");
      const std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
      std::fprintf(stderr, "lobeview: cannot write %s: %s\n", terminalText(path).c_str(), terminalText(reason).c_str());
      written = false;
    }
  };
  auto pictures = [&](const std::string& snapshotPath, const std::string& picturePath) {
    write(snapshotPath, [&] { return encodePagePng(v.surface.page(v.surface.visiblePage())); });
    write(picturePath, [&] {
      const PageBytes& page = v.surface.page(v.surface.visiblePage());
      if (options.pictureSize.width < 1) return encodePicturePng(page, options.window);
      const PictureSize box = options.pictureSize;
      return encodeSizedPicturePng(page, fittedPictureSize(box.width, box.height, options.window.sharp),
                                   options.window.phosphor);
    });
  };
  // --all-frequencies: a picture of each frequency of the sweep shown, named as --from-nec names its plot files.
  if (options.fromNec.allFrequencies && shownAntennaHasSweep(v))
    forEachFrequency(v, [&](double mhz) {
      pictures(options.snapshotPath.empty() ? "" : withFrequency(options.snapshotPath, mhz),
               options.picturePath.empty() ? "" : withFrequency(options.picturePath, mhz));
    });
  else
    pictures(options.snapshotPath, options.picturePath);
  // --animate: the snapshot of each frequency as a frame (one frame without a sweep).
  write(options.animatePath, [&] {
    std::vector<PageBytes> frames;
    forEachFrequency(v, [&](double) { frames.push_back(v.surface.page(v.surface.visiblePage())); });
    if (frames.empty()) frames.push_back(v.surface.page(v.surface.visiblePage()));
    return encodePagesGif(frames, kAnimationFrameCentiseconds);
  });
  write(options.dumpPath, [&] { return dumpPages(v.surface); });
  write(options.dumpTextPath, [&] { return dumpTextShadows(v.surface); });
  return written;
}

// One run of the viewer over the plot-file words. The drawing cache and the finder's directory listings are handed
// from run to run (--each): a cached grid, radius or angle is keyed by everything that decides it, so a run that
// takes them from the one before draws the same pages as one that starts afresh (the drawing-cache tests).
struct CarriedOver {
  DrawCache cache;
  PlotFileFinder finder;
  bool any = false;
};

// Where a run's text goes: the console, and the window's text screen while the window holds it (null: none).
struct RunConsole {
  TextConsole& console;
  WindowTextConsole* windowText = nullptr;
  const FileCompleter& complete;
};

int runOnce(const CommandLineOptions& options, const std::vector<std::string>& words, const RunConsole& consoles,
            PlotDriver* driver, bool windowShown, const std::string& noDisplay, CarriedOver& carried) {
  Viewer v(consoles.console);
  v.surface.setFileCompleter(consoles.complete);
  v.sweepSupport = &kSweepSupport;
  v.extras.chartZ0Ohms = options.reportFigures.z0Ohms;
  FrontEnd frontEnd;
  // The window and the terminal follow the antennas' files on disk; a headless run shows what it was given.
  std::unique_ptr<FileWatch> watch =
      options.driver != DriverChoice::headless && driver != nullptr ? makeInotifyFileWatch() : nullptr;
  if (watch) followFilesOnDisk(v, *watch, *driver);
  if (carried.any) {
    v.plotter.cache = std::move(carried.cache);
    v.finder = std::move(carried.finder);
  } else {
    frontEnd.convertedInput = patternConvertedInput(
        options.fromNec.cuts, [](const std::string& line) { std::fprintf(stderr, "%s\n", terminalText(line).c_str()); },
        [](std::string_view deck) {
          NecDeckRun run = runNecDeck(deck);
          return NecDeckOutput{std::move(run.output), std::move(run.why), run.notInstalled};
        });
  }
  // The key script is a driver over the one asked for; where it runs out (or where the plot is left first) the
  // snapshot, picture and dumps are written.
  bool outputsWritten = true;
  ScriptedDriver scripted(driver, options.keys, [&] { outputsWritten = writeOutputs(v, options); });
  // The window takes Ctrl+S and F11 for itself: the help lists them there.
  v.savePictureKey = v.fullScreenKey = windowShown;
  frontEnd.driver = driver ? &scripted : nullptr;
  frontEnd.onMissingDriver = [&] {
    const std::string reason = driver ? driver->failureReason() : noDisplay;
    const std::string why = reason.empty() ? "" : " (" + reason + ")";
    std::fprintf(stderr,
                 "lobeview: no plot driver: no display could be opened%s and the terminal shows no pictures; "
                 "run lobeview on a desktop or with DISPLAY set to an X display, in a terminal that shows sixel "
                 "or kitty pictures, or use --driver=headless\n",
                 why.c_str());
  };
  // The reasons for an unreadable file quote its name and its lines: their control characters are shown escaped.
  frontEnd.writeError = [windowText = consoles.windowText](const std::string& line) {
    std::fprintf(stderr, "%s\n", terminalText(line).c_str());
    if (windowText) windowText->showErrorLine(line);
  };
  attachFrontEnd(v, std::move(frontEnd));
  const int status = runViewer(v, words);
  carried.cache = std::move(v.plotter.cache);
  carried.finder = std::move(v.finder);
  carried.any = true;
  // A snapshot or dump that was asked for and not written is a failed run, however the viewer ended.
  return status == 0 && !outputsWritten ? 1 : status;
}

// Tab at a prompt offers what the prompt opens: plot files and every pattern file the viewer converts.
FileCompletion completeOpenableName(std::string_view typed) {
  static const ConvertedInput openable = [] {
    ConvertedInput kind;
    kind.headBytes = kPatternHeadBytes;
    kind.recognise = isPatternFile;
    return kind;
  }();
  return completeFileName(typed, &openable);
}

// The window's title while it shows the text screen: the directory whose files the prompt opens.
std::string textScreenTitle() {
  char* directory = getcwd(nullptr, 0);
  std::string title = "lobeview - " + (directory ? terminalText(directory) : std::string("Enter plot filename"));
  std::free(directory);
  return title;
}

int runProgram(const CommandLineOptions& options) {
  const FileCompleter complete = completeOpenableName;
  std::unique_ptr<TextConsole> terminal = makeTerminalConsole(complete);
  std::string terminalRefused, noDisplay;
  std::unique_ptr<PlotDriver> driver = makeDriver(options, terminalRefused, noDisplay);
  const bool windowShown = driver && (options.driver == DriverChoice::window ||
                                      (options.driver == DriverChoice::automatic && windowDisplayAvailable()));
  if (!terminalRefused.empty()) {
    std::fprintf(stderr, "lobeview: %s\n", terminalRefused.c_str());
    dropLateTerminalAnswers();
    return 1;
  }
  // With no file named the first prompt is asked in the window the plot will be shown in (a desktop launch has no
  // terminal to ask on).
  std::unique_ptr<WindowTextConsole> windowText;
  if (windowShown && options.words.empty())
    windowText = std::make_unique<WindowTextConsole>(*driver, *terminal, textScreenTitle(), complete);
  const RunConsole consoles{windowText ? static_cast<TextConsole&>(*windowText) : *terminal, windowText.get(),
                            complete};
  CarriedOver carried;
  int status = 0;
  if (!options.each) {
    status = runOnce(options, options.words, consoles, driver.get(), windowShown, noDisplay, carried);
  } else {
    // --each: every word a run of its own, its outputs named after it; the first failed run's status is the
    // program's, and the runs after it still run.
    CommandLineOptions each = options;
    for (const std::string& word : options.words) {
      each.snapshotPath = eachOutputName(options.snapshotPath, word);
      each.picturePath = eachOutputName(options.picturePath, word);
      each.dumpPath = eachOutputName(options.dumpPath, word);
      each.dumpTextPath = eachOutputName(options.dumpTextPath, word);
      const int one = runOnce(each, {word}, consoles, driver.get(), windowShown, noDisplay, carried);
      if (status == 0) status = one;
    }
  }
  // While the driver still holds the terminal in raw mode, so that a late answer is not echoed either.
  dropLateTerminalAnswers();
  if (driver) driver->close();
  return status;
}

// A standard stream that was closed when the run began gets /dev/null for reading in its place, so that no file the
// run opens takes its number: the report would be written into a plot file. Writing to a closed standard output
// then still fails, as it should.
void occupyClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// Every mode ends here: what standard output could not take (a full disk, /dev/full, a closed stream) is a failed
// run, said on the error output.
int finishStandardOutput(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno != 0 ? errno : gStandardOutputError;
  if (flushed && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "lobeview: cannot write standard output%s%s\n", error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  return status == 0 ? 1 : status;
}

#if defined(LOBEVIEW_DYNAMIC_PROGRAM_INSTALLED)
// This program is linked statically for the batch runs' sake. A library loaded at run time into it would bring a
// second, shared C library along: one that starts a thread crashes the process, and any of them needs the glibc
// release the program was linked with. A run that may load one (the window's SDL, the terminal's libchafa, libedit
// for prompts typed at a terminal) is handed, before it has done anything, to lobeview-dynamic, the same program
// linked with the shared C library: beside this one in the build tree, or where it is installed. Where neither can
// be started the run goes on here.
void handFrontEndsToTheDynamicProgram(const CommandLineOptions& options, char** argv) {
  if (options.mode != ProgramMode::view) return;
  if (options.driver == DriverChoice::headless && isatty(STDIN_FILENO) != 1) return;
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return;
  self.resize(std::size_t(length));
  const std::string directory = self.substr(0, self.rfind('/') + 1);
  for (const char* relative : {"lobeview-dynamic", LOBEVIEW_DYNAMIC_PROGRAM_INSTALLED})
    ::execv((directory + relative).c_str(), argv);  // returns only where it could not be started
}
#endif

int runMode(const CommandLineOptions& options) {
  endRunOnSignals();
  switch (options.mode) {
    case ProgramMode::report: {
      StdioStream out(stdout), err(stderr);
      return runReport(options.words, options.reportFormat, out, err, options.fromNec.cuts, options.reportFigures);
    }
    case ProgramMode::fromNec: {
      StdioStream out(stdout), err(stderr);
      return runFromNec(options.fromNec, out, err);
    }
    case ProgramMode::view:
      break;
  }
  return runProgram(options);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// libdbus, which SDL's video brings in for the input method, never frees one buffer; libedit keeps the wide copies
// of a bound function's name and help (wcsdup, which lobeview never calls itself) after el_end. None of them ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:wcsdup\n"; }
// The list of suppressions used is not printed: a run writes the same error output with and without sanitizers.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
  occupyClosedStandardStreams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  CommandLineOptions options;
  std::string error;
  switch (parseCommandLine(args, options, error)) {
    case CommandLineAction::help:
      if (std::fputs((options.mode == ProgramMode::report ? reportHelpText() : usageText()).c_str(), stdout) == EOF)
        noteStandardOutputFailure();
      return finishStandardOutput(0);
    case CommandLineAction::version:
      std::printf("lobeview %s\n", LOBEVIEW_VERSION);
      return finishStandardOutput(0);
    case CommandLineAction::usageError:
      std::fprintf(stderr, "lobeview: %s\nTry 'lobeview --help' for more information.\n", terminalText(error).c_str());
      return 2;
    case CommandLineAction::run:
      break;
  }
#if defined(LOBEVIEW_DYNAMIC_PROGRAM_INSTALLED)
  handFrontEndsToTheDynamicProgram(options, argv);
#endif
  return finishStandardOutput(runMode(options));
}
