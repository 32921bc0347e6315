// The plot file appears whole or not at all: it is written under a temporary name in its own directory (so the
// rename stays within one file system) and renamed into place. Without replacing, the rename refuses an existing
// name in the same step (renameat2 with RENAME_NOREPLACE, or a hard link where the file system has no such rename),
// so a file that appears meanwhile is not overwritten either.
#include "base/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace lobeview {

namespace {

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The temporary file of the write in progress, for removeTemporaryFileInProgress: plain static storage, so that a
// signal handler may read it. Set with the three ending signals blocked, so that a handler never sees half a name.
char gTemporary[PATH_MAX + 1] = {};
volatile sig_atomic_t gTemporaryInProgress = 0;

// Blocks SIGINT, SIGTERM and SIGHUP while it lives.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// The temporary file's name: hidden, at most this many bytes of the target's name, and mkostemp's six letters.
constexpr std::size_t kTemporaryNameBytes = 32;

// Renames from to to unless to exists. False with errno set.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Puts the written temporary file in place of path; 0, 1 when path is no longer a regular file (nothing replaced),
// or -1 with errno set. The file is swapped with the one it replaces in one step (RENAME_EXCHANGE) and what came
// out is looked at: where path turned out not to be a regular file (a FIFO or a directory put there while the file
// was written), the swap is undone and nothing is replaced. The old file, now under the temporary name, is removed;
// readers see the old file or the new one, whole. (A plain rename over an existing file would also make ext4 write
// the new file's blocks out before it returns, about a third of a millisecond a file.) A path that is gone gets the
// file without replacing anything that appears meanwhile.
int replaceFile(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat swapped {};
    if (::lstat(temporary.c_str(), &swapped) == 0 && S_ISREG(swapped.st_mode)) {
      ::unlink(temporary.c_str());  // the new file is in place whether or not the old one's name goes
      return 0;
    }
    ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    return 1;
  }
  if (errno == ENOENT) return renameWithoutReplacing(temporary, path) ? 0 : -1;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the exchange: what is replaced is looked at the moment before.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return 1;
  return ::rename(temporary.c_str(), path.c_str());
}

bool writeAll(int fd, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

namespace {

// The process's file creation mask, read once (reading it means setting it): nothing in the program changes it.
mode_t fileCreationMask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// Whether the temporary file's blocks reach the disk before it is closed (a batch syncs all of its files at once).
enum class Flush { none, done };

// The first half of a write: path checked, contents written to a temporary file beside it and flushed as asked,
// which then holds the mode the new file gets. written: temporary names it, and it is the file in progress.
WriteResult writeTemporary(const std::string& path, std::string_view contents, bool replace, Flush flush,
                           std::string& temporary, std::string& error, bool signalsBlocked = false) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == ".." || path.find('\0') != std::string::npos) {
    error = path + ": not a file name";
    return WriteResult::failed;
  }
  struct stat existing {};
  bool replacing = false;
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!replace) return WriteResult::exists;
    if (!S_ISREG(existing.st_mode)) return WriteResult::notRegularFile;
    replacing = true;
  }

  temporary =
      (slash == std::string::npos ? std::string() : directory) + "." + base.substr(0, kTemporaryNameBytes) + ".XXXXXX";
  if (temporary.size() > PATH_MAX) {
    error = path + ": " + std::strerror(ENAMETOOLONG);
    return WriteResult::failed;
  }
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = -1;
  {
    std::optional<EndingSignalsBlocked> blocked;  // a batch blocks them while it lives
    if (!signalsBlocked) blocked.emplace();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      std::memcpy(gTemporary, name.data(), name.size());
      gTemporaryInProgress = 1;
    }
  }
  if (fd < 0) {
    error = systemError(directory);
    return WriteResult::failed;
  }
  temporary = name.data();
  const mode_t mask = fileCreationMask();
  // A file replaced keeps its permissions (0600 stays 0600, as an editor keeps them); a new one gets the umask's.
  const mode_t mode = replacing ? existing.st_mode & 07777 : 0666 & ~mask;
  // A failure is told by the target's name: the temporary name is nothing the user knows.
  bool ok = writeAll(fd, contents) && ::fchmod(fd, mode) == 0 && (flush != Flush::done || ::fsync(fd) == 0);
  if (!ok) error = systemError(path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = systemError(path);
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    gTemporaryInProgress = 0;
    return WriteResult::failed;
  }
  return WriteResult::written;
}

// The second half: the written temporary file renamed to path, or removed.
WriteResult placeTemporary(const std::string& temporary, const std::string& path, bool replace, std::string& error) {
  WriteResult result = WriteResult::written;
  bool ok = false;
  if (replace) {
    const int replaced = replaceFile(temporary, path);
    ok = replaced == 0;
    if (replaced == 1) result = WriteResult::notRegularFile;
  } else {
    ok = renameWithoutReplacing(temporary, path);
    if (!ok && errno == EEXIST) result = WriteResult::exists;
  }
  if (!ok && result == WriteResult::written) error = systemError(path);
  if (!ok) ::unlink(temporary.c_str());
  gTemporaryInProgress = 0;
  return ok ? WriteResult::written : result != WriteResult::written ? result : WriteResult::failed;
}

}  // namespace

WriteResult writeFileAtomically(const std::string& path, std::string_view contents, bool replace, std::string& error,
                                const WrittenFileCheck& check, Durability durability) {
  std::string temporary;
  const WriteResult written = writeTemporary(
      path, contents, replace, durability == Durability::onDisk ? Flush::done : Flush::none, temporary, error);
  if (written != WriteResult::written) return written;
  if (check && !check(temporary, error)) {
    ::unlink(temporary.c_str());
    gTemporaryInProgress = 0;
    return WriteResult::failed;
  }
  return placeTemporary(temporary, path, replace, error);
}

namespace {

// Open files kept for everything else the run opens while a batch holds its unnamed files.
constexpr rlim_t kOpenFilesKept = 64;

// The directory a path's file goes in ("." for a bare name, else up to its last "/").
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// A new file's contents in an unnamed file of its directory: written (fd holds it, with the mode a new file gets),
// exists, failed (error says why), or notRegularFile standing for "no unnamed file here": the caller writes a named
// one instead (path is to replace a file, or the file system or the open files cannot give one).
WriteResult writeUnnamed(const std::string& path, std::string_view contents, bool replace, bool missing, int& fd,
                         std::string& error) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == ".." || path.find('\0') != std::string::npos)
    return WriteResult::notRegularFile;  // the named road says why
  struct stat existing {};
  if (!missing && ::lstat(path.c_str(), &existing) == 0)
    return replace ? WriteResult::notRegularFile : WriteResult::exists;
  fd = ::open(directoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);  // the umask applies
  if (fd < 0) return WriteResult::notRegularFile;
  if (!writeAll(fd, contents)) {
    error = systemError(path);
    ::close(fd);
    fd = -1;
    return WriteResult::failed;
  }
  return WriteResult::written;
}

// Gives the unnamed file fd the name path: linked by its descriptor (AT_EMPTY_PATH), where the run has the right to
// (CAP_DAC_READ_SEARCH), which saves the look-up of a /proc name; else through /proc, which needs none. Exists where
// path appeared meanwhile and is not to be replaced. To replace what appeared, the file is linked to a temporary name
// beside it and swapped in as any named file is.
WriteResult linkUnnamed(int fd, const std::string& path, bool replace, std::string& error) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return WriteResult::written;
  if ((errno == ENOENT || errno == EPERM) && ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return WriteResult::written;
  if (errno != EEXIST) {
    error = systemError(path);
    return WriteResult::failed;
  }
  if (!replace) return WriteResult::exists;
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary =
      path.substr(0, path.size() - base.size()) + "." + base.substr(0, kTemporaryNameBytes) + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  // A free name, taken by an empty file and let go for the link (which a name taken meanwhile refuses).
  const int held = ::mkostemp(name.data(), O_CLOEXEC);
  if (held < 0 || ::close(held) != 0 || ::unlink(name.data()) != 0 ||
      ::linkat(AT_FDCWD, self, AT_FDCWD, name.data(), AT_SYMLINK_FOLLOW) != 0) {
    error = systemError(path);
    return WriteResult::failed;
  }
  return placeTemporary(name.data(), path, true, error);
}

}  // namespace

AtomicFileBatch::AtomicFileBatch() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &previousSignals_);
  // Unnamed files are linked through /proc; each is held open until the commit.
  struct rlimit files {};
  if (::access("/proc/self/fd", X_OK) == 0 && ::getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur > 2 * kOpenFilesKept)
    unnamedRoom_ =
        files.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : std::size_t(files.rlim_cur - 2 * kOpenFilesKept);
}

AtomicFileBatch::~AtomicFileBatch() {
  for (const Pending& file : pending_) {
    if (file.fd >= 0) ::close(file.fd);  // an unnamed file goes with its last descriptor
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  }
  gTemporaryInProgress = 0;
  sigprocmask(SIG_SETMASK, &previousSignals_, nullptr);
}

WriteResult AtomicFileBatch::add(const std::string& path, std::string_view contents, bool replace, std::string& error,
                                 bool missing) {
  Pending file{path, {}, -1, replace};
  if (unnamedRoom_ > 0) {
    errno = 0;
    const WriteResult unnamed = writeUnnamed(path, contents, replace, missing, file.fd, error);
    if (unnamed == WriteResult::written) {
      --unnamedRoom_;
      pending_.push_back(std::move(file));
    }
    if (unnamed != WriteResult::notRegularFile) return unnamed;
    if (errno == EMFILE || errno == ENFILE) unnamedRoom_ = 0;
  }
  const WriteResult written = writeTemporary(path, contents, replace, Flush::none, file.temporary, error, true);
  if (written == WriteResult::written) pending_.push_back(std::move(file));
  return written;
}

void AtomicFileBatch::makeRoomAhead(std::size_t files) const {
  const int any = ::open("/", O_PATH | O_CLOEXEC);
  if (any < 0) return;
  const int last =
      ::fcntl(any, F_DUPFD_CLOEXEC, int(std::min<std::size_t>(std::min(files, unnamedRoom_) + any, INT_MAX)));
  if (last >= 0) ::close(last);
  ::close(any);
}

void AtomicFileBatch::sync() {
  // The barrier: the blocks of every file on the disk before any of them is renamed into place. One syncfs of each
  // file system they are on writes them out together and empties the disk's cache once; an fsync of each would do
  // that once a file (a millisecond each on a virtual disk), and handing each file's blocks to the disk as it was
  // written (sync_file_range) took longer than one write-out of all. Each directory is opened once to find its file
  // system.
  std::vector<std::pair<std::string, std::pair<dev_t, bool>>> directories;  // its device, and whether it synced
  std::vector<std::pair<dev_t, bool>> synced;                               // each file system's device and sync
  for (std::size_t i = synced_; i < pending_.size(); ++i) {
    Pending& file = pending_[i];
    const std::string directory = directoryOf(file.path);  // the temporary file's as well
    auto known =
        std::find_if(directories.begin(), directories.end(), [&](const auto& d) { return d.first == directory; });
    if (known == directories.end()) {
      struct stat where {};
      const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      bool ok = fd >= 0 && ::fstat(fd, &where) == 0;
      if (ok) {
        const auto fileSystem =
            std::find_if(synced.begin(), synced.end(), [&](const auto& f) { return f.first == where.st_dev; });
        if (fileSystem != synced.end()) {
          ok = fileSystem->second;
        } else {
          ok = ::syncfs(fd) == 0;
          synced.emplace_back(where.st_dev, ok);
        }
      }
      if (fd >= 0) ::close(fd);
      directories.emplace_back(directory, std::make_pair(where.st_dev, ok));
      known = directories.end() - 1;
    }
    if (!known->second.second) {
      const std::string error = systemError(directory);
      if (file.fd >= 0) ::close(file.fd);
      if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
      file.fd = -1;
      file.temporary.clear();
      unsynced_.emplace_back(file.path, error);
    }
  }
  synced_ = pending_.size();
}

void AtomicFileBatch::commit(const CommitReport& report) {
  sync();  // the files added since the last sync, if any
  std::vector<Pending> files = std::move(pending_);
  pending_.clear();
  synced_ = 0;
  const std::vector<std::pair<std::string, std::string>> failed = std::move(unsynced_);
  unsynced_.clear();
  for (const auto& [path, error] : failed) report(path, WriteResult::failed, error);
  for (Pending& file : files) {
    std::string error;
    if (file.fd >= 0) {
      const WriteResult linked = linkUnnamed(file.fd, file.path, file.replace, error);
      ::close(file.fd);
      file.fd = -1;
      report(file.path, linked, error);
      continue;
    }
    if (file.temporary.empty()) continue;
    const WriteResult placed = placeTemporary(file.temporary, file.path, file.replace, error);
    file.temporary.clear();
    report(file.path, placed, error);
  }
}

void removeTemporaryFileInProgress() {
  if (gTemporaryInProgress) ::unlink(gTemporary);
}

}  // namespace lobeview
