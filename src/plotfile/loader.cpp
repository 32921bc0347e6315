// The plot-file loader: from the name the user typed to a loaded working AntennaPlot.
//
// A reply becomes a file name (its base name plus ".plt"); the file is opened only when it is a regular file, read
// whole into memory, and parsed by parsePlotFile, which is pure and works on a copy, so that a file that fails half
// way leaves nothing of itself in the working record. A file that cannot be opened is "File not found" and the
// caller asks again; a file that fails once it is open ends the run with "Error in plot file" and exit status 1.
#include "plotfile/loader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr float kNoPeakYet = -9999.0f;  // below any gain a plot file holds
constexpr double kGainFloorDb = -100.0;
// A plot file is a few kilobytes. Its lines have no length limit, but a file is read whole, so a larger one than
// this (a sparse file of a terabyte, a disk image given by mistake) is a read failure rather than all the memory
// there is. Loading takes about three times the file's size at its peak.
constexpr off_t kLargestPlotFile = off_t(256) << 20;

// Reads one cut of 91 values, finds its peak and re-expresses every gain relative to it, never below -100 dB.
// The first of several equal maxima is the peak (the comparison is strict). A cut with no value above -9999 has no
// peak index: its peak stays at -9999 and it is labelled "Maximum", since no gain is known to lie forward.
void readCut(TextReader& reader, GainCut& gain, float& peakDb, std::string& peakLabel) {
  peakDb = kNoPeakYet;
  int peakIndex = 0;
  for (int i = 1; i <= kCutPoints; ++i) {
    gain[i] = reader.readValue();
    if (gain[i] > peakDb) {
      peakDb = gain[i];
      peakIndex = i;
    }
  }
  peakLabel = peakIndex == 1 ? "Forward" : "Maximum";
  for (int i = 1; i <= kCutPoints; ++i) {
    const double relative = double(gain[i]) - double(peakDb);
    // The floor is applied in double, before the rounding, so that no out-of-range double is ever narrowed.
    gain[i] = relative < kGainFloorDb ? static_cast<float>(kGainFloorDb) : static_cast<float>(relative);
  }
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// An open file descriptor, closed on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens name when it is a regular file. O_NONBLOCK keeps a FIFO or a device from holding the open; anything that is
// not a regular file is refused after the open. -1 when it cannot be opened; missing tells whether it does not exist.
int openRegularFile(const std::string& name, off_t& size, bool& missing) {
  missing = false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

// The old file system knew no letter case: a name typed in either case finds the file. Only the last component is
// matched this way; of several matches the first in byte order that is a regular file wins.
int openIgnoringCase(const std::string& name, off_t& size) {
  const std::size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return -1;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return -1;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir))
    if (equalIgnoringAsciiCase(entry->d_name, base)) matches.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    bool missing = false;
    const int fd = openRegularFile(directory + match, size, missing);
    if (fd >= 0) return fd;
  }
  return -1;
}

[[noreturn]] void failReading(Viewer& v) {
  restoreTextScreen(v);
  v.surface.setTextColour(15);
  v.surface.printText("Error in plot file", true);
  v.surface.printText(" ", true);
  v.surface.setTextColour(7);
  // A file that could not be read is a failed run, not a successful one.
  endWithBanner(v, 1);
}

}  // namespace

// The scan ends at the first ","; a "." ends it too, but only in the last path component, so that "../data/yagi"
// and "~/ant.v2/yagi" keep their directories. A "." is in the last component when no "/" follows it before the
// first ",".
PlotFileName derivePlotFileName(std::string_view reply) {
  PlotFileName result;
  const std::size_t comma = reply.find(',');
  const std::size_t lastSlash = reply.substr(0, comma).rfind('/');
  std::size_t end = comma == std::string_view::npos ? reply.size() : comma;
  result.quietExit = comma != std::string_view::npos;
  const std::size_t firstDot = reply.find('.', lastSlash == std::string_view::npos ? 0 : lastSlash + 1);
  if (firstDot < end) {
    end = firstDot;
    result.quietExit = false;
  }
  result.fileName = std::string(reply.substr(0, end)) + ".plt";
  return result;
}

void parsePlotFile(std::string_view contents, AntennaPlot& plot) {
  AntennaPlot parsed = plot;  // a missing elevation block keeps the record's elevation cut, peak and label
  TextReader reader(contents);
  parsed.headerLine1 = reader.readLine();
  parsed.headerLine2 = reader.readLine();
  parsed.headerLine3 = reader.readLine();
  parsed.headerLine3.erase(0, parsed.headerLine3.find_first_not_of(' '));  // blanks only: tabs stay
  parsed.headerLine4 = reader.readLine();
  readCut(reader, parsed.azimuthGain, parsed.azimuthPeakDb, parsed.azimuthPeakLabel);
  if (reader.atEnd()) {
    parsed.elevationHeader.clear();
  } else {
    parsed.elevationHeader = reader.readLine();
    readCut(reader, parsed.elevationGain, parsed.elevationPeakDb, parsed.elevationPeakLabel);
  }
  // Whatever follows the 91st elevation value is never read.
  plot = std::move(parsed);
}

bool readPlotFile(const std::string& fileName, std::string& contents) {
  // A NUL would cut the name short and open another file.
  if (fileName.find('\0') != std::string::npos) return false;
  off_t size = 0;
  bool missing = false;
  int fd = openRegularFile(fileName, size, missing);
  if (fd < 0 && missing) fd = openIgnoringCase(fileName, size);
  if (fd < 0) return false;
  const FileDescriptor file(fd);

  // The size bounds the read, so a file that grows while it is read cannot keep the loader busy.
  if (size > kLargestPlotFile) throw PlotFileError{};
  contents.assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::read(file.get(), contents.data() + got, contents.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlotFileError{};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  contents.resize(got);
  return true;
}

LoadResult loadPlotFile(Viewer& v, std::string_view reply) {
  const PlotFileName name = derivePlotFileName(reply);
  if (name.quietExit) v.view.quietExit = 1;  // also when the file then cannot be opened

  std::string contents;
  bool opened = false;
  try {
    opened = readPlotFile(name.fileName, contents);
  } catch (const PlotFileError&) {
    failReading(v);
  } catch (const std::bad_alloc&) {
    failReading(v);  // a file within the bound that still does not fit in memory
  }
  if (!opened) {
    v.surface.printText("File not found", true);
    return LoadResult::notFound;
  }

  AntennaPlot loaded = v.working;
  try {
    parsePlotFile(contents, loaded);
  } catch (const PlotFileError&) {
    failReading(v);
  } catch (const std::bad_alloc&) {
    failReading(v);
  }
  v.working = std::move(loaded);
  v.loadedFileName = name.fileName;
  return LoadResult::loaded;
}

}  // namespace lobeview
