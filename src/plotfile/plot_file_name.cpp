// Name resolution for plot files: which file a reply opens. The steps and their order are in the header; each step
// opens its candidate at once, so that what is found is what is read (no test-then-open race).
#include "plotfile/plot_file_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace lobeview {

namespace {

constexpr std::size_t kMostDirectoriesKept = 256;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

ssize_t preadRetried(int fd, char* bytes, std::size_t size, off_t offset) {
  ssize_t got = -1;
  do {
    got = ::pread(fd, bytes, size, offset);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Opens name when it is a regular file. O_NONBLOCK keeps a FIFO or a device from holding the open; anything that is
// not a regular file is refused after the open. missing tells whether the name does not exist at all.
// whole (wholeBytes long, or null): where the file is read at once. A read of some bytes and fewer than wholeBytes
// followed by one that finds nothing more is a whole file: a FIFO or a device is refused by pread (ESPIPE) or
// gives nothing or fills the buffer, and is then looked at as ever. Reads at offsets leave the descriptor at the
// start for whoever reads it again.
OpenedPlotFile openRegularFile(const std::string& name, bool& missing, char* whole = nullptr,
                               std::size_t wholeBytes = 0) {
  missing = false;
  // A NUL would cut the name short and open another file.
  if (name.find('\0') != std::string::npos) return {};
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return {};
  }
#if !defined(__EMSCRIPTEN__)  // the web page's finder opens a file or two: it has no report
  if (whole != nullptr) {
    const ssize_t got = preadRetried(fd, whole, wholeBytes, 0);
    if (got > 0 && std::size_t(got) < wholeBytes &&
        preadRetried(fd, whole + got, wholeBytes - std::size_t(got), got) == 0)
      return OpenedPlotFile(fd, got, name, std::string_view(whole, std::size_t(got)));
  }
#else
  (void)whole;
  (void)wholeBytes;
#endif
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  return OpenedPlotFile(fd, st.st_size, name);
}

// Whether an open file begins as the converted kind does. The look goes through pread, so the file is read from its
// start afterwards all the same.
bool opensAsConverted(const OpenedPlotFile& file, const ConvertedInput& kind) {
  std::vector<char> head(kind.headBytes);
  const ssize_t got = preadRetried(file.fd(), head.data(), head.size(), 0);
  return got > 0 && kind.recognise(std::string_view(head.data(), std::size_t(got)));
}

}  // namespace

OpenedPlotFile PlotFileFinder::open(const std::string& name, bool& missing) {
#if !defined(__EMSCRIPTEN__)
  if (readsWhole) {
    if (!whole_) whole_ = std::unique_ptr<char[]>(new char[kWholeReadBytes]);  // not cleared: only read bytes are seen
    return openRegularFile(name, missing, whole_.get(), kWholeReadBytes);
  }
#endif
  return openRegularFile(name, missing);
}

OpenedPlotFile::OpenedPlotFile(OpenedPlotFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      fileName_(std::move(other.fileName_))
#if !defined(__EMSCRIPTEN__)
      ,
      whole_(std::exchange(other.whole_, {}))
#endif
{
}

OpenedPlotFile& OpenedPlotFile::operator=(OpenedPlotFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    fileName_ = std::move(other.fileName_);
#if !defined(__EMSCRIPTEN__)
    whole_ = std::exchange(other.whole_, {});
#endif
  }
  return *this;
}

OpenedPlotFile::~OpenedPlotFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool hasPlotExtension(std::string_view name) {
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".plt";
}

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

std::string plotFileNameOf(std::string_view existing) {
  const std::size_t lastSlash = existing.rfind('/');
  const std::size_t firstDot = existing.find('.', lastSlash == std::string_view::npos ? 0 : lastSlash + 1);
  return std::string(existing.substr(0, firstDot)) + ".plt";
}

// Steps 1 and 2: the text as a plot file's name, as a file of the converted kind, with ".plt" appended.
bool PlotFileFinder::findAsGiven(const std::string& text, Result& result) {
  if (hasPlotExtension(text)) {
    result.file = open(text);
    if (result.file.isOpen()) return true;
  }
  // A file of the converted kind (nec2c output) named as given, before any name the viewer makes up.
  if (convertedInput.recognise && convertedInput.headBytes > 0 && !hasPlotExtension(text)) {
    OpenedPlotFile named = open(text);
    if (named.isOpen() && opensAsConverted(named, convertedInput)) {
      result.file = std::move(named);
      result.converted = true;
      return true;
    }
  }
  result.file = open(text + ".plt");
  return result.file.isOpen();
}

PlotFileFinder::Result PlotFileFinder::find(std::string_view reply, bool withOldRule) {
  // A file handed over is what it holds, whatever its name says.
  if (handedOver != nullptr && handedOver->find("\n" + std::string(reply) + "\n") != std::string::npos) {
    Result handed = reopen(std::string(reply));
    if (handed.file.isOpen()) return handed;
  }
  Result result;
  // A reply with a comma that names a file ("a,b.plt", "a,b" for "a,b.plt", "run,2.out") is that file: the comma's
  // quiet exit is for a reply that names none.
  if (reply.find(',') != std::string_view::npos && findAsGiven(std::string(reply), result)) return result;
  result = {};
  const PlotFileName oldRule = derivePlotFileName(reply);
  result.quietExit = oldRule.quietExit;
  const std::string text(reply.substr(0, reply.find(',')));

  // 1 and 2. The name as given.
  if (findAsGiven(text, result)) return result;

  // 3. The old rule, and its name in any letter case.
  if (!withOldRule) {
    result.file = {};
    return result;
  }
  result.file = openWithCaseFallback(oldRule.fileName);
  if (result.file.isOpen()) return result;

  // 4. Nothing of the plot file's names exists: the base name's nec2c output ("yagi" opens "yagi.out").
  if (convertedInput.recognise && convertedInput.headBytes > 0) {
    OpenedPlotFile output = open(text + ".out");
    if (output.isOpen() && opensAsConverted(output, convertedInput)) {
      result.file = std::move(output);
      result.converted = true;
    }
  }
  return result;
}

PlotFileFinder::Result PlotFileFinder::reopen(const std::string& fileName) {
  Result result;
  result.file = open(fileName);
  result.converted = result.file.isOpen() && !hasPlotExtension(fileName) && convertedInput.recognise &&
                     convertedInput.headBytes > 0 && opensAsConverted(result.file, convertedInput);
  return result;
}

CommandLinePlotFiles plotFilesOfWords(PlotFileFinder& finder, const std::vector<std::string>& words) {
  CommandLinePlotFiles files;
  for (const std::string& word : words) {
    if (!files.first.empty()) files.first += ' ';
    files.first += word;
  }
  if (words.size() < 2 || finder.find(files.first, false).file.isOpen()) return files;
  if (words.size() == 2) {
    if (finder.find(words[0]).file.isOpen() && finder.find(words[1]).file.isOpen()) files = {words[0], words[1], {}};
    return files;
  }
  // Three words or more: the fewest groups of consecutive words that each name a plot file, up to eight. groups[i]
  // is the fewest for the words from i on, and next[i] where the first of them ends.
  const std::size_t n = words.size();
  // A name of more than eight words is not looked for, so that a long list of words costs a few look-ups each.
  constexpr std::size_t kLongestName = 8;
  if (n > kLongestName * kMaxCommandLineAntennas) return files;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> groups(n + 1, kNone), next(n + 1, kNone);
  groups[n] = 0;
  for (std::size_t i = n; i-- > 0;) {
    std::string name;
    for (std::size_t j = i; j < n && j < i + kLongestName; ++j) {
      if (j > i) name += ' ';
      name += words[j];
      if (groups[j + 1] == kNone || groups[j + 1] + 1 >= groups[i]) continue;
      if (!finder.find(name).file.isOpen()) continue;
      groups[i] = groups[j + 1] + 1;
      next[i] = j + 1;
    }
  }
  if (groups[0] == kNone || groups[0] > kMaxCommandLineAntennas) return files;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; i = next[i]) {
    std::string name;
    for (std::size_t j = i; j < next[i]; ++j) name += (j > i ? " " : "") + words[j];
    names.push_back(name);
  }
  files = {names[0], names.size() > 1 ? names[1] : std::string(), {}};
  files.further.assign(names.begin() + std::min<std::ptrdiff_t>(2, std::ssize(names)), names.end());
  return files;
}

// The old file system knew no letter case: a name typed in either case finds the file. Only the last component is
// matched this way; of several matches the first in byte order that is a regular file wins.
OpenedPlotFile PlotFileFinder::openWithCaseFallback(const std::string& fileName) {
  bool missing = false;
  OpenedPlotFile file = open(fileName, missing);
  if (file.isOpen() || !missing) return file;
  const std::size_t slash = fileName.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (base.empty()) return {};
  const CaseIndex& entries = entriesOf(directory);
  const auto it = entries.find(lowerAscii(base));
  if (it == entries.end()) return {};
  for (const std::string& match : it->second) {
    file = open(directory + match);
    if (file.isOpen()) return file;
  }
  return {};
}

// A directory is read the first time a name in it needs the fallback; a later file of another letter case made in
// it during the run is not seen, a file of the exact name always is.
const PlotFileFinder::CaseIndex& PlotFileFinder::entriesOf(const std::string& directory) {
  const auto known = directories_.find(directory);
  if (known != directories_.end()) return known->second;
  // A directory that cannot be read is not kept: every name typed with a folder that does not exist ("xq/yagi")
  // would otherwise add one for good, and a long run of such names grow the run's memory without end.
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  static const CaseIndex kNone;
  if (dir == nullptr) return kNone;
  // So many folders (a report of names in thousands of them, or one folder spelt many ways) are not all kept.
  if (directories_.size() >= kMostDirectoriesKept) directories_.clear();
  CaseIndex& entries = directories_[directory];
  while (const dirent* entry = ::readdir(dir)) entries[lowerAscii(entry->d_name)].emplace_back(entry->d_name);
  ::closedir(dir);
  for (auto& [lower, names] : entries) std::sort(names.begin(), names.end());
  return entries;
}

}  // namespace lobeview
