// From the name the user gives to the plot file it opens.
//
// A reply (a command-line word, a prompt's answer, a report's argument) is taken up to its first ",", and tried in
// this order, the first name that is an existing regular file winning:
//   1. the text itself, when it ends in ".plt" in any letter case ("fan_7.1.plt", "Yagi.PLT");
//   then the text itself, when it names a file of the kind the finder converts (ConvertedInput: nec2c output or a
//      NEC input deck, told by its content, never by its name; a ".plt" name is always a plot file), which the
//      loader converts in memory ("yagi.out", "dipole.nec");
//   2. the text with ".plt" appended ("fan_7.1" opens "fan_7.1.plt");
//   3. the old rule: the base name up to the first "." of the last path component, plus ".plt" ("yagi.dat" opens
//      "yagi.plt"), and when that name does not exist, the same name in any letter case;
//   4. when none of those exists, the text with ".out" appended, when that is a file of the converted kind ("yagi"
//      opens nec2c's "yagi.out").
// A name handed over as a file (handedOver) is that file, by its content (as reopen), before these steps.
// A reply with a comma is first tried whole by steps 1 and 2: a name that names an existing file ("a,b.plt") is that
// file, without the quiet exit. Otherwise the comma asks for the quiet exit as it always did (derivePlotFileName),
// whichever step opens the file.
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lobeview {

// The file name the old rule makes of a reply: the reply up to its first "," (which also asks for the quiet exit)
// or up to a "." in its last path component, followed by ".plt".
struct PlotFileName {
  std::string fileName;
  bool quietExit = false;
};
PlotFileName derivePlotFileName(std::string_view reply);

// The plot file's name for a file that exists (a nec2c output being converted): up to the first "." of its last
// path component, followed by ".plt"; a comma is part of the name ("a,b.out" gives "a,b.plt").
std::string plotFileNameOf(std::string_view existing);

// A plot file opened for reading: its descriptor (owned, closed on destruction), its size and the name it was opened
// by. Not open (fd < 0) when no name of the reply led to a regular file that could be opened.
class OpenedPlotFile {
 public:
  OpenedPlotFile() = default;
  OpenedPlotFile(int fd, off_t size, std::string fileName) : fd_(fd), size_(size), fileName_(std::move(fileName)) {}
  OpenedPlotFile(OpenedPlotFile&& other) noexcept;
  OpenedPlotFile& operator=(OpenedPlotFile&& other) noexcept;
  OpenedPlotFile(const OpenedPlotFile&) = delete;
  OpenedPlotFile& operator=(const OpenedPlotFile&) = delete;
  ~OpenedPlotFile();

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  off_t size() const { return size_; }
  const std::string& fileName() const { return fileName_; }
  // The whole file, read when it was opened by a finder that reads files whole (PlotFileFinder::readsWhole); valid
  // until that finder's next find or open. A null view where it was not read so (always, in the web page's module,
  // which has no report).
#if !defined(__EMSCRIPTEN__)
  OpenedPlotFile(int fd, off_t size, std::string fileName, std::string_view whole)
      : fd_(fd), size_(size), fileName_(std::move(fileName)), whole_(whole) {}
  std::string_view whole() const { return whole_; }
#else
  std::string_view whole() const { return {}; }
#endif

 private:
  int fd_ = -1;
  off_t size_ = 0;
  std::string fileName_;
#if !defined(__EMSCRIPTEN__)
  std::string_view whole_;
#endif
};

// A kind of file that is not a plot file but becomes one in memory when a name opens it (nec2c output). The layer
// that knows the kind supplies it: recognise looks at the file's first headBytes, convert turns the whole contents
// into a plot file's text, or gives nothing and the reason in why.
// A converted file that holds several frequencies (a sweep): each frequency's plot file, in the source's order, and
// which of them is shown.
struct ConvertedSweep {
  std::vector<double> frequenciesMHz;
  std::vector<std::string> plotTexts;
  std::size_t shown = 0;
  // The feed point's impedance at each frequency where the source gives it (else empty): resistance, reactance.
  std::vector<std::pair<double, double>> impedanceOhms;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  // Each frequency's whole azimuth circle where its halves differ (else empty), as takeFullAzimuth gives it; and
  // its whole elevation circle, as takeFullElevation gives it.
  std::vector<std::vector<float>> fullAzimuthDbi;
  std::vector<std::vector<float>> fullElevationDbi;
#endif
  // What the layer above works out of the frequencies once (the viewer's sweep chart, kSweepFigureCount figures a
  // frequency): empty until then.
  static constexpr std::size_t kSweepFigureCount = 8;
  std::vector<std::array<float, kSweepFigureCount>> figures;
};
// The sweeps of the files a kind of file converted, by file name: the last conversion of each name that holds one.
struct ConvertedSweeps {
  std::vector<std::pair<std::string, ConvertedSweep>> byFile;
  ConvertedSweep* of(std::string_view fileName) {
    for (auto& [name, sweep] : byFile)
      if (name == fileName) return &sweep;
    return nullptr;
  }
};

struct ConvertedInput {
  std::size_t headBytes = 0;
  std::function<bool(std::string_view head)> recognise;
  std::function<std::optional<std::string>(const std::string& fileName, std::string_view contents, std::string& why)>
      convert;
  // Where convert leaves the sweep of the file it converted, when the kind keeps sweeps (null: it does not); owned
  // by convert, so valid while this kind's convert is.
  ConvertedSweeps* sweeps = nullptr;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)  // the web page's module draws no full circles (draw/full_circle_trace.h)
  // After a convert: the whole azimuth circle of the file where it holds one whose two halves differ, 180 gains in
  // dBi 2 degrees apart counter-clockwise from the forward direction as seen from above; empty otherwise. Optional.
  std::function<std::vector<float>()> takeFullAzimuth;
  // The same of the elevation cut: its whole circle where the source holds one (in free space) whose half below the
  // horizon is not the mirror image of the one above, 180 gains from the forward horizon over the zenith, the rear
  // horizon and the nadir; empty otherwise. Optional.
  std::function<std::vector<float>()> takeFullElevation;
#endif
#if !defined(__EMSCRIPTEN__)
  // The same for a file too large to be read whole (over 256 MiB), read from its descriptor at offset 0 a piece at
  // a time; none: such a file is refused as any plot file that large. (Not in the web page, whose files are in
  // memory and whose NEC reader is a module of its own.)
  std::function<std::optional<std::string>(const std::string& fileName, int fd, std::string& why)> convertLarge;
  // Optional, tried before the file is read whole for convert: the file converted from its descriptor (at offset 0)
  // a piece at a time, where the kind can do so for this file (a long nec2c sweep, whose every frequency is kept
  // without holding the whole output). Nothing, with the descriptor back at offset 0, where it does not take the
  // file: the file is then read whole for convert.
  std::function<std::optional<std::string>(const std::string& fileName, int fd)> convertStreamed;
#endif
};

// Resolves replies to open plot files. It keeps the entry names of every directory the letter-case fallback has
// looked into, so that a run reads each directory at most once however many names it resolves (a report of
// thousands of missing names in a large directory stays fast). One finder lives as long as the run.
class PlotFileFinder {
 public:
  struct Result {
    OpenedPlotFile file;
    bool quietExit = false;  // the reply asked for the quiet exit (also when nothing was found)
    bool converted = false;  // the file is of the converted kind, not a plot file
  };
  // withOldRule false: steps 1 and 2 only, the name as given.
  Result find(std::string_view reply, bool withOldRule = true);

  // The kind of file this finder also opens and the loader converts; empty: plot files only.
  ConvertedInput convertedInput;
  // Names of files handed over as files rather than typed (picked or dropped on the web page; null: none): such a
  // name opens the file it names, by its content, whatever it ends in (a plot file named "x.txt", nec2c output
  // named "y.dat"), before every other step. Each name on a line of its own, a line end before the first; owned by
  // the caller, which may add names during the run.
  const std::string* handedOver = nullptr;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  // The full azimuth and elevation circles of the file loaded last (ConvertedInput::takeFullAzimuth,
  // takeFullElevation); empty for a plot file.
  std::vector<float> lastFullAzimuth;
  std::vector<float> lastFullElevation;
#endif

  // Opens a name as it is, or else the same name in another letter case.
  OpenedPlotFile openWithCaseFallback(const std::string& fileName);

  // Opens again, by exactly its name, a file find() opened before (OpenedPlotFile::fileName), of the kind it is
  // now: a plot file when its name ends in .plt, else of the converted kind when it reads as one.
  Result reopen(const std::string& fileName);

  // How many directories are kept from their reading (those that could be read, at most 256).
  std::size_t directoriesRead() const { return directories_.size(); }

  // Where set, a file of up to kWholeReadBytes that is opened is read at once (OpenedPlotFile::whole): a report of
  // many plot files then takes no look at each file's size and kind, only an open, a read, a read that finds the end
  // and a close. Anything else (a larger file, a file that is not regular) is opened as ever.
  bool readsWhole = false;
  static constexpr std::size_t kWholeReadBytes = std::size_t(64) << 10;

 private:
  // Opens name when it is a regular file (missing: it does not exist at all), reading it whole where readsWhole.
  OpenedPlotFile open(const std::string& name, bool& missing);
  OpenedPlotFile open(const std::string& name) {
    bool missing = false;
    return open(name, missing);
  }
  bool findAsGiven(const std::string& text, Result& result);
  // Names of a directory's entries by their lower-case form, each list in byte order.
  using CaseIndex = std::map<std::string, std::vector<std::string>>;
  const CaseIndex& entriesOf(const std::string& directory);

  std::map<std::string, CaseIndex> directories_;
#if !defined(__EMSCRIPTEN__)
  std::unique_ptr<char[]> whole_;  // kWholeReadBytes, once readsWhole has opened a file
#endif
};

// The plot files the command line's PLOTFILE words name. Joined with blanks they name one file, as they always did
// (second empty). Exactly two words that do not together name a file as given (a name with a blank), and that each
// name a plot file by themselves, are two: the first antenna and the comparison. Three words or more that do not
// together name a file are the fewest groups of consecutive words (a name may hold blanks) that each name a plot
// file, up to kMaxCommandLineAntennas: the first, the comparison and the further antennas. Words that cannot be
// grouped so are joined, as ever.
inline constexpr std::size_t kMaxCommandLineAntennas = 8;
struct CommandLinePlotFiles {
  std::string first;
  std::string second;
  std::vector<std::string> further;  // the third antenna on
};
CommandLinePlotFiles plotFilesOfWords(PlotFileFinder& finder, const std::vector<std::string>& words);

// True when a name ends in ".plt" in any letter case.
bool hasPlotExtension(std::string_view name);

}  // namespace lobeview
