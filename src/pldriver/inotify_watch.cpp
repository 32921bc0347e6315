// Watching the files of the antennas shown. The directory of each file is watched rather than the file itself, so
// that the ways editors and programs save are all seen: written in place (nec2c truncates and writes), written under
// another name and renamed over it (most editors, lobeview --from-nec), deleted and made again.
//
// A file being written is not read half way: a change counts as settled once the writer has closed the file (or
// renamed it into place) and nothing more happened to it for kQuietAfterClose; a file changed by a writer that
// keeps it open settles after kQuietWhileOpen without any event. Until then the viewer's wait is bounded by the
// time left; with nothing pending it is not bounded at all.
#include "pldriver/inotify_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lobeview {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kQuietAfterClose{150};
constexpr std::chrono::milliseconds kQuietWhileOpen{2000};
constexpr std::uint32_t kDirectoryEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_ONLYDIR;

struct Pending {
  Clock::time_point lastEvent;
  bool closed = false;  // the writer is done (closed after writing, renamed into place, deleted)
};

class InotifyFileWatch : public FileWatch {
 public:
  explicit InotifyFileWatch(int fd) : fd_(fd) {}
  ~InotifyFileWatch() override { ::close(fd_); }
  InotifyFileWatch(const InotifyFileWatch&) = delete;
  InotifyFileWatch& operator=(const InotifyFileWatch&) = delete;

  void watch(const std::vector<std::string>& files) override {
    const std::set<std::string> wanted(files.begin(), files.end());
    if (wanted == watched_) return;
    watched_ = wanted;
    // Directories no file needs any more are let go; each needed one is watched once.
    std::map<std::string, int> keep;
    for (const std::string& file : wanted) {
      const std::string dir = directoryOf(file);
      if (keep.count(dir) != 0) continue;
      const auto known = directories_.find(dir);
      if (known != directories_.end()) {
        keep[dir] = known->second;
        continue;
      }
      const int wd = ::inotify_add_watch(fd_, dir.c_str(), kDirectoryEvents);
      if (wd >= 0) keep[dir] = wd;
    }
    for (const auto& [dir, wd] : directories_)
      if (keep.count(dir) == 0) ::inotify_rm_watch(fd_, wd);
    directories_ = std::move(keep);
    byWatch_.clear();
    for (const std::string& file : wanted) {
      const auto dir = directories_.find(directoryOf(file));
      if (dir != directories_.end()) byWatch_[{dir->second, baseOf(file)}] = file;
    }
    for (auto it = pending_.begin(); it != pending_.end();)
      it = wanted.count(it->first) != 0 ? std::next(it) : pending_.erase(it);
  }

  std::vector<std::string> settledChanges() override {
    takeEvents();
    std::vector<std::string> settled;
    const Clock::time_point now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (now - it->second.lastEvent >= quietFor(it->second)) {
        settled.push_back(it->first);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    return settled;
  }

  int descriptor() const override { return fd_; }

  int millisecondsUntilSettled() const override {
    if (pending_.empty()) return -1;
    const Clock::time_point now = Clock::now();
    long long soonest = -1;
    for (const auto& [file, pending] : pending_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(pending.lastEvent + quietFor(pending) - now).count();
      if (soonest < 0 || left < soonest) soonest = left;
    }
    return static_cast<int>(std::max(0LL, soonest) + 1);
  }

 private:
  static std::chrono::milliseconds quietFor(const Pending& pending) {
    return pending.closed ? kQuietAfterClose : kQuietWhileOpen;
  }

  static std::string directoryOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
  }
  static std::string baseOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
  }

  // Reads every event there is (the descriptor is non-blocking) and notes the watched files they touch.
  void takeEvents() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        const auto file = byWatch_.find({event->wd, std::string(event->name)});
        if (file == byWatch_.end()) continue;
        Pending& pending = pending_[file->second];
        pending.lastEvent = Clock::now();
        if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) != 0)
          pending.closed = true;
        else if ((event->mask & (IN_MODIFY | IN_CREATE)) != 0)
          pending.closed = false;  // written to again: wait for its close
      }
    }
  }

  const int fd_;
  std::set<std::string> watched_;
  std::map<std::string, int> directories_;                      // directory -> watch
  std::map<std::pair<int, std::string>, std::string> byWatch_;  // (watch, entry name) -> file as watched
  std::map<std::string, Pending> pending_;
};

}  // namespace

std::unique_ptr<FileWatch> makeInotifyFileWatch() {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<InotifyFileWatch>(fd);
}

}  // namespace lobeview
