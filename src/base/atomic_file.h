// Writing a whole file so that readers see either nothing or all of it.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

enum class WriteResult { written, exists, notRegularFile, failed };

// Writes contents to a temporary file in path's directory (a short hidden name, so that any name a directory can
// hold can be written) and renames it to path. Without replace, an existing
// path (of any kind) is never touched, also when it appears while the file is being written (exists); with
// replace, only an existing regular file is replaced (else notRegularFile, also when what path names changes into
// something else while the file is written: it is looked at in the step that replaces it). A replaced file's mode
// is kept; a new file gets the mode 0666 less the umask. On failed, error says why; the temporary file is removed on
// every path but written. check, when given, looks at the written temporary file before the rename; false (with its
// reason in error) is failed and nothing is written.
using WrittenFileCheck = std::function<bool(const std::string& temporaryPath, std::string& error)>;
// onDisk: the contents reach the disk before the rename (a plot file, the user's data, survives a power cut);
// whole: readers still see nothing or all of it, without waiting for the disk (pictures and dumps, which a run makes
// again, and which a test suite makes by the thousand).
enum class Durability { onDisk, whole };
WriteResult writeFileAtomically(const std::string& path, std::string_view contents, bool replace, std::string& error,
                                const WrittenFileCheck& check = {}, Durability durability = Durability::onDisk);

// Many files written with one durable barrier: each is checked and written as it is added, and commit syncs all of
// them and only then puts each in place. A new file (nothing at its path when it is added) is written to an unnamed
// file in its directory (O_TMPFILE) that the commit links to its name in one step: nothing is made and removed in
// the directory on the way, and nothing is left behind whatever ends the run. A file that replaces another, and any
// file where an unnamed one cannot be had (the file system has none, /proc is not there, the open files run short),
// is written under a temporary name as writeFileAtomically does and renamed at the commit. Every file still appears
// whole or not at all, and a file that fails leaves what it would have replaced as it was; the disk waits once for
// all of them rather than once for each. The ending signals (SIGINT, SIGTERM, SIGHUP) wait while the batch lives, so
// that none ends the run with temporary files left behind; the batch removes those of the files it did not commit.
class AtomicFileBatch {
 public:
  AtomicFileBatch();
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // written: the file waits for commit; anything else is its result now (nothing of it is left). missing: the caller
  // has just found nothing at path, which is then not looked at again here (a file that appears meanwhile is found
  // at the commit, as ever).
  WriteResult add(const std::string& path, std::string_view contents, bool replace, std::string& error,
                  bool missing = false);
  // Each file added and waiting, in the order added, with its result: written, or why not.
  using CommitReport = std::function<void(const std::string& path, WriteResult result, const std::string& error)>;
  void commit(const CommitReport& report);
  // The barrier of commit for the files added so far, ahead of it (on another thread, say, while the caller decides
  // whether to commit): commit then only links them. Files added after it are synced by commit.
  void sync();
  // Grows the process's table of open files, before a second thread starts, to hold up to files unnamed files more
  // (as many as may be held): a table that grows while two threads share it waits for every processor to pass a
  // quiescent state (synchronize_rcu), some milliseconds each time it doubles.
  void makeRoomAhead(std::size_t files) const;

 private:
  struct Pending {
    std::string path;
    std::string temporary;  // the named temporary file; empty for an unnamed one
    int fd = -1;            // the unnamed file, open until the commit links it
    bool replace = false;
  };
  std::vector<Pending> pending_;
  std::size_t synced_ = 0;                                     // the first files of pending_, on the disk
  std::vector<std::pair<std::string, std::string>> unsynced_;  // the files the barrier failed, and why
  sigset_t previousSignals_;
  std::size_t unnamedRoom_ = 0;  // how many more unnamed files may be held open
};

// Removes the temporary file of a write in progress, if there is one: for a signal handler that ends the run
// (async-signal-safe). The file being replaced stays as it was.
void removeTemporaryFileInProgress();

}  // namespace lobeview
