// The listing of a directory's plot files, made in memory in the layout of the old wide directory listing, so that
// the chooser reads it with the same line rules as any text file, and no command interpreter is run and no
// temporary file is written over a file of the user's.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotfile/chooser.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kListingWidth = 80;
constexpr std::size_t kNarrowestColumn = 16;  // an 8.3 name and its padding, as the old layout had it

// CR, LF and Ctrl-Z would split a listing line or end the listing early when it is read back.
std::string printable(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == 26) c = '?';
  return text;
}

std::string absoluteDirectory(const std::string& directory) {
  if (!directory.empty() && directory.front() == '/') return directory;
  char* resolved = ::realpath(directory.empty() ? "." : directory.c_str(), nullptr);
  if (resolved == nullptr) return directory;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// Whether a regular file of the directory is of the kind also converts: its first headBytes as the kind tells it.
bool isConvertedKind(int dirFd, const std::string& name, const ConvertedInput& also) {
  if (!also.recognise || also.headBytes == 0) return false;
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(also.headBytes, '\0');
  ssize_t got = -1;
  do {
    got = ::pread(fd, head.data(), head.size(), 0);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  return got > 0 && also.recognise(std::string_view(head.data(), std::size_t(got)));
}

// The names of the files the prompt opens in the directory: regular files, or links to them, named *.plt in any
// letter case, or of the kind also converts. A directory that cannot be read has none.
std::vector<std::string> plotFileNames(const std::string& directory, const ConvertedInput* also) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const bool plotFile = hasPlotExtension(name);
    if (!plotFile && (also == nullptr || name == "." || name == "..")) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    if (plotFile || isConvertedKind(dirFd, name, *also)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());  // char_traits<char> compares bytes as unsigned
  return names;
}

// The longest beginning all the names share.
std::string commonPrefix(const std::vector<std::string>& names) {
  std::string prefix = names.front();
  for (const std::string& name : names) {
    std::size_t n = 0;
    while (n < prefix.size() && n < name.size() && prefix[n] == name[n]) ++n;
    prefix.resize(n);
  }
  return prefix;
}

}  // namespace

FileCompletion completeFileName(std::string_view typed, const ConvertedInput* also) {
  if (!typed.empty() && typed.front() == '"') typed.remove_prefix(1);
  const std::size_t slash = typed.rfind('/');
  const std::string directory(slash == std::string_view::npos ? "" : typed.substr(0, slash + 1));
  const std::string stem(slash == std::string_view::npos ? typed : typed.substr(slash + 1));

  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str())) {
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name.compare(0, stem.size(), stem) != 0) continue;
      if (name[0] == '.' && (stem.empty() || stem[0] != '.')) continue;
      struct stat st {};
      if (::fstatat(dirFd, name.c_str(), &st, 0) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        names.push_back(name + "/");
      } else if (S_ISREG(st.st_mode) &&
                 (hasPlotExtension(name) || (also != nullptr && isConvertedKind(dirFd, name, *also)))) {
        names.push_back(name);
      }
    }
    ::closedir(dir);
  }
  FileCompletion completion;
  if (names.empty()) return completion;
  std::sort(names.begin(), names.end());
  completion.insert = commonPrefix(names).substr(stem.size());
  if (names.size() > 1) completion.candidates = std::move(names);
  return completion;
}

std::string makePlotListing(const std::string& directory, const ConvertedInput* also) {
  std::string listing;
  listing += kLineEnd;
  listing += " Directory of " + printable(absoluteDirectory(directory)) + kLineEnd;
  listing += kLineEnd;
  listing += kLineEnd;

  const std::vector<std::string> names = plotFileNames(directory, also);
  if (names.empty()) return listing;

  std::size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  const std::size_t columnWidth = std::max(kNarrowestColumn, longest + 2);
  const std::size_t columns = std::max<std::size_t>(1, kListingWidth / columnWidth);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = printable(names[i]);
    const bool lastOnLine = (i + 1) % columns == 0 || i + 1 == names.size();
    listing += name;
    if (lastOnLine) {
      listing += kLineEnd;
    } else {
      listing.append(columnWidth - name.size(), ' ');
    }
  }
  listing += "        " + std::to_string(names.size()) + " file(s)" + kLineEnd;
  return listing;
}

}  // namespace lobeview
