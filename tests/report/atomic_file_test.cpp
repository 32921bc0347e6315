// The atomic plot-file writer: whole files, no overwriting unless asked, nothing left behind.
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::directoryNames;
using testing::readFileBytes;
using testing::writeFile;

// The tests use plain relative names and list ".", so they depend on ReportDirTest starting them
// in an empty directory of their own, the one dir names.
class AtomicFile : public testing::ReportDirTest {
 protected:
  std::string error;
};

TEST_F(AtomicFile, WritesANewFileWithTheUmasksMode) {
  // The umask belongs to the whole process, so it is put back right after the call, before an
  // ASSERT can leave the test early.
  const mode_t previous = ::umask(027);
  const WriteResult result = writeFileAtomically("new.plt", "a\r\nb\r\n", false, error);
  ::umask(previous);
  ASSERT_EQ(result, WriteResult::written) << error;
  EXPECT_EQ(readFileBytes("new.plt"), "a\r\nb\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("new.plt", &st), 0);
  // 0666 with the bits of 027 cleared is 0640. A temporary file left with mkstemp's own 0600 would
  // fail here.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(directoryNames("."), std::vector<std::string>{"new.plt"});
}

TEST_F(AtomicFile, KeepsAnExistingFileUnlessToldToReplaceIt) {
  writeFile("old.plt", "old");
  EXPECT_EQ(writeFileAtomically("old.plt", "new", false, error), WriteResult::exists);
  EXPECT_EQ(readFileBytes("old.plt"), "old");
  // The same file by its full path: the temporary file must be gone from the target's directory
  // here too, which the listing below shows.
  EXPECT_EQ(writeFileAtomically(dir + "/old.plt", "new", true, error), WriteResult::written) << error;
  EXPECT_EQ(readFileBytes("old.plt"), "new");
  EXPECT_EQ(directoryNames("."), std::vector<std::string>{"old.plt"});
}

// A file that need not reach the disk replaces the old one by swapping names with it; the old one goes, and a
// hard link to it (a reader's open file, in effect) still holds the old contents.
TEST_F(AtomicFile, ReplacesAFileWholeWithoutWaitingForTheDisk) {
  writeFile("shown.png", "old");
  ASSERT_EQ(::link("shown.png", "held"), 0);
  EXPECT_EQ(writeFileAtomically("shown.png", "new", true, error, {}, Durability::whole), WriteResult::written) << error;
  EXPECT_EQ(readFileBytes("shown.png"), "new");
  EXPECT_EQ(readFileBytes("held"), "old");
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"held", "shown.png"}));
  ASSERT_EQ(::mkdir("dir.png", 0755), 0);
  EXPECT_EQ(writeFileAtomically("dir.png", "x", true, error, {}, Durability::whole), WriteResult::notRegularFile);
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"dir.png", "held", "shown.png"}));
}

// A batch: each file checked and written as it is added, none in place before the commit, each renamed into place
// at the commit with its result; a batch given up leaves nothing behind.
TEST_F(AtomicFile, ABatchPutsItsFilesInPlaceAtTheCommit) {
  writeFile("kept.plt", "old");
  writeFile("replaced.plt", "old");
  {
    AtomicFileBatch batch;
    EXPECT_EQ(batch.add("new.plt", "a", false, error), WriteResult::written) << error;
    EXPECT_EQ(batch.add("kept.plt", "b", false, error), WriteResult::exists);
    EXPECT_EQ(batch.add("replaced.plt", "c", true, error), WriteResult::written) << error;
    EXPECT_EQ(batch.add("no/such/dir/x.plt", "d", false, error), WriteResult::failed);
    EXPECT_EQ(readFileBytes("replaced.plt"), "old");
    // The replacing file's temporary file beside the two old ones; the new file has no name until the commit.
    EXPECT_EQ(directoryNames(".").size(), 3u);
    writeFile("new.plt", "came meanwhile");  // a file that appears before the commit is not written over
    std::vector<std::pair<std::string, WriteResult>> committed;
    batch.commit(
        [&](const std::string& path, WriteResult result, const std::string&) { committed.emplace_back(path, result); });
    EXPECT_EQ(committed, (std::vector<std::pair<std::string, WriteResult>>{{"new.plt", WriteResult::exists},
                                                                           {"replaced.plt", WriteResult::written}}));
  }
  EXPECT_EQ(readFileBytes("new.plt"), "came meanwhile");
  EXPECT_EQ(readFileBytes("kept.plt"), "old");
  EXPECT_EQ(readFileBytes("replaced.plt"), "c");
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"kept.plt", "new.plt", "replaced.plt"}));
  {
    AtomicFileBatch abandoned;
    EXPECT_EQ(abandoned.add("later.plt", "e", false, error), WriteResult::written) << error;
  }
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"kept.plt", "new.plt", "replaced.plt"}));
}

// More new files than the batch may hold open: those past its room are written under temporary names, and every
// file comes out whole with the mode of a new file, nothing else left beside them.
TEST_F(AtomicFile, ABatchOfMoreFilesThanItMayHoldOpenWritesThemAll) {
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit few = before;
  few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 200);  // room for 72 open files
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  const mode_t previous = ::umask(027);
  std::vector<std::string> names;
  {
    AtomicFileBatch batch;
    for (int i = 0; i < 100; ++i) {
      names.push_back("f" + std::to_string(100 + i) + ".plt");
      EXPECT_EQ(batch.add(names.back(), "file " + std::to_string(i), false, error), WriteResult::written) << error;
    }
    std::size_t written = 0;
    batch.commit(
        [&](const std::string&, WriteResult result, const std::string&) { written += result == WriteResult::written; });
    EXPECT_EQ(written, names.size());
  }
  ::umask(previous);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(directoryNames("."), names);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(readFileBytes(names[std::size_t(i)]), "file " + std::to_string(i));
    struct stat st {};
    ASSERT_EQ(::stat(names[std::size_t(i)].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << names[std::size_t(i)];
  }
}

// An unnamed file is linked by its descriptor where the run may do that (root's CAP_DAC_READ_SEARCH), else through
// /proc: both roads, each in a child of its own, give the same files (new ones, and one put in place of a file that
// appeared meanwhile, with --force's rule).
TEST_F(AtomicFile, ABatchLinksItsFilesAlikeWithOrWithoutTheRightToLinkByDescriptor) {
  for (const bool mayLinkByDescriptor : {true, false}) {
    SCOPED_TRACE(mayLinkByDescriptor ? "as the run may" : "without CAP_DAC_READ_SEARCH");
    const std::string dir = mayLinkByDescriptor ? "may" : "mayNot";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!mayLinkByDescriptor) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (::syscall(SYS_capget, &header, caps) != 0) ::_exit(2);
        caps[CAP_DAC_READ_SEARCH / 32].effective &= ~(1u << (CAP_DAC_READ_SEARCH % 32));
        if (::syscall(SYS_capset, &header, caps) != 0) ::_exit(2);
      }
      std::string why;
      AtomicFileBatch batch;
      bool added = batch.add(dir + "/a.plt", "a", false, why) == WriteResult::written &&
                   batch.add(dir + "/b.plt", "b", true, why) == WriteResult::written;
      std::FILE* meanwhile = std::fopen((dir + "/b.plt").c_str(), "w");  // appears before the commit
      added = added && meanwhile != nullptr && std::fclose(meanwhile) == 0;
      int written = 0;
      batch.commit([&](const std::string&, WriteResult result, const std::string&) {
        written += result == WriteResult::written;
      });
      ::_exit(added && written == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(directoryNames(dir), (std::vector<std::string>{"a.plt", "b.plt"}));
    EXPECT_EQ(readFileBytes(dir + "/a.plt"), "a");
    EXPECT_EQ(readFileBytes(dir + "/b.plt"), "b");
  }
}

// The barrier may be passed ahead of the commit (on another thread): no file has its name until the commit, and one
// added after the barrier is put on the disk by the commit as well.
TEST_F(AtomicFile, ABatchSyncedAheadNamesItsFilesOnlyAtTheCommit) {
  AtomicFileBatch batch;
  ASSERT_EQ(batch.add("before.plt", "before", false, error), WriteResult::written) << error;
  std::thread ahead([&] { batch.sync(); });
  ahead.join();
  ASSERT_EQ(batch.add("after.plt", "after", false, error), WriteResult::written) << error;
  EXPECT_TRUE(directoryNames(".").empty());
  std::vector<std::string> written;
  batch.commit([&](const std::string& path, WriteResult result, const std::string& why) {
    EXPECT_EQ(result, WriteResult::written) << path << ": " << why;
    written.push_back(path);
  });
  EXPECT_EQ(written, (std::vector<std::string>{"before.plt", "after.plt"}));
  EXPECT_EQ(readFileBytes("before.plt"), "before");
  EXPECT_EQ(readFileBytes("after.plt"), "after");
}

TEST_F(AtomicFile, ReplacesOnlyRegularFiles) {
  ASSERT_EQ(::mkdir("dir.plt", 0755), 0);
  writeFile("target", "kept");
  // The link leads to a regular file, so a writer that followed it would replace "kept". The link
  // itself has to be judged.
  ASSERT_EQ(::symlink("target", "link.plt"), 0);
  EXPECT_EQ(writeFileAtomically("dir.plt", "x", true, error), WriteResult::notRegularFile);
  EXPECT_EQ(writeFileAtomically("link.plt", "x", true, error), WriteResult::notRegularFile);
  // Without leave to replace, being there is enough: the same link gives exists, not
  // notRegularFile.
  EXPECT_EQ(writeFileAtomically("link.plt", "x", false, error), WriteResult::exists);
  EXPECT_EQ(readFileBytes("target"), "kept");
  EXPECT_EQ(directoryNames("."), (std::vector<std::string>{"dir.plt", "link.plt", "target"}));
}

TEST_F(AtomicFile, FailsCleanlyWhereItCannotWrite) {
  EXPECT_EQ(writeFileAtomically("no/such/dir/x.plt", "x", false, error), WriteResult::failed);
  EXPECT_NE(error.find("no/such/dir/"), std::string::npos) << error;
  // A name that ends in a slash leaves no file name to write.
  EXPECT_EQ(writeFileAtomically("sub/", "x", false, error), WriteResult::failed);
  EXPECT_TRUE(directoryNames(".").empty());
}

TEST_F(AtomicFile, AFileThatFailsItsCheckIsNeverRenamedIntoPlace) {
  writeFile("old.plt", "old");
  std::string seen;
  // The check gets the temporary file's name and a string for its reason. On false the writer
  // returns failed and hands that reason on in error.
  const auto refuse = [&](const std::string& temporary, std::string& why) {
    seen = readFileBytes(temporary);  // the whole file, on disk, under its temporary name
    why = "would not load";
    return false;
  };
  EXPECT_EQ(writeFileAtomically("old.plt", "new", true, error, refuse), WriteResult::failed);
  EXPECT_EQ(seen, "new");
  EXPECT_EQ(error, "would not load");
  // Refused for a new name as well: the listing below must show neither other.plt nor a temporary
  // file.
  EXPECT_EQ(writeFileAtomically("other.plt", "new", false, error, refuse), WriteResult::failed);
  EXPECT_EQ(readFileBytes("old.plt"), "old");
  EXPECT_EQ(directoryNames("."), std::vector<std::string>{"old.plt"});
}

// What is replaced is looked at the moment it is replaced: a FIFO put in the file's place while the file was written
// (here by the check that runs just before the rename) is left alone (was: replaced by the rename).
TEST_F(AtomicFile, AFifoPutInPlaceDuringTheWriteIsNotReplaced) {
  for (const Durability durability : {Durability::onDisk, Durability::whole}) {
    writeFile("beam.plt", "old");
    const auto swapIn = [](const std::string&, std::string&) {
      ::unlink("beam.plt");
      return ::mkfifo("beam.plt", 0600) == 0;
    };
    EXPECT_EQ(writeFileAtomically("beam.plt", "new", true, error, swapIn, durability), WriteResult::notRegularFile);
    struct stat st {};
    ASSERT_EQ(::lstat("beam.plt", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(directoryNames("."), std::vector<std::string>{"beam.plt"});  // no temporary file left
    ::unlink("beam.plt");
  }
}

// A replaced file keeps its permissions, as an editor keeps them (was: 0666 less the umask, 0600 became 0644).
TEST_F(AtomicFile, AReplacedFileKeepsItsMode) {
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
    writeFile("kept.plt", "old");
    ASSERT_EQ(::chmod("kept.plt", mode), 0);
    EXPECT_EQ(writeFileAtomically("kept.plt", "new", true, error), WriteResult::written) << error;
    struct stat st {};
    ASSERT_EQ(::stat("kept.plt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(readFileBytes("kept.plt"), "new");
  }
}

}  // namespace
}  // namespace lobeview
