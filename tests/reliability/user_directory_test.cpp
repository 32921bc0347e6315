// The plot file is only ever read and the user's directory is never written to: a listing and a whole session in a
// directory that holds the user's own "pl.tmp" (the name the old listing wrote over) and other files leave every
// byte and every timestamp as they were, and a directory nobody may write to still lists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";

// What a directory entry is, down to the nanosecond of its last change (not of its last reading: the viewer reads).
struct EntryState {
  std::string bytes;
  mode_t mode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const EntryState& o) const {
    return bytes == o.bytes && mode == o.mode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::ostream& operator<<(std::ostream& os, const EntryState& e) {
  return os << "mode " << std::oct << e.mode << std::dec << ", " << e.size << " bytes, modified " << e.modified.tv_sec
            << "." << e.modified.tv_nsec << ", changed " << e.changed.tv_sec << "." << e.changed.tv_nsec;
}

std::map<std::string, EntryState> snapshot(const std::string& directory) {
  std::map<std::string, EntryState> entries;
  auto record = [&](const std::string& name, const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    EntryState e;
    e.mode = st.st_mode;
    e.size = st.st_size;
    e.modified = st.st_mtim;
    e.changed = st.st_ctim;
    if (S_ISREG(st.st_mode)) e.bytes = readFileBytes(path);
    entries[name] = e;
  };
  record(".", directory);  // a file made or removed in it changes the directory's own times
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    record(std::filesystem::relative(entry.path(), directory), entry.path());
  return entries;
}

class UserDirectoryTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  void SetUp() override {
    const std::string examples = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/";
    std::filesystem::copy_file(examples + "yagi3_20m_fs.plt", dir.file("yagi.plt"));
    std::filesystem::copy_file(examples + "gp_40m_gnd.plt", dir.file("GP.PLT"));
    writeFile(dir.file("pl.tmp"), "the user's own pl.tmp\r\nwith two lines\r\n");
    writeFile(dir.file("notes.txt"), "notes\n");
    std::filesystem::create_directory(dir.file("old"));
    writeFile(dir.file("old/dipole.plt"), readFileBytes(examples + "dipole_20m_fs.plt"));
    // Times far in the past, so that any write, however quick, shows.
    for (const char* name : {"yagi.plt", "GP.PLT", "pl.tmp", "notes.txt", "old/dipole.plt", "old", "."}) {
      const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
      utimensat(AT_FDCWD, dir.file(name).c_str(), past, 0);
    }
  }
};

TEST_F(UserDirectoryTest, AListingAndAWholeSessionLeaveEveryByteAndTimestamp) {
  const std::map<std::string, EntryState> before = snapshot(dir.path());

  RunSpec launch;
  launch.workingDirectory = dir.path();
  // The text phase: a listing, then the file. The graphics phase: a listing at the comparison prompt, the second
  // antenna, relative gain, both plot kinds and scales, both cuts, a cutoff, the help panel, the flip and the exit.
  launch.input = "\nyagi\n";
  ScratchDirectory elsewhere;  // the dump that shows the session got to its end is no file of the user's
  launch.args = {"--driver=headless", "--dump-text=" + elsewhere.file("text.dump"),
                 "--keys=A{Enter}gp{Enter}NL{Enter}PY30{Enter}{F1} {Space}Aold/dipole{Enter}"};
  const RunOutcome run = runViewer(launch);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  // The listing was made: both plot files of the directory, in the wide layout, and not the user's pl.tmp.
  EXPECT_NE(run.out.find("GP.PLT"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("the user's own"), std::string::npos) << run.out;
  // Every key was taken: the last one loaded the dipole from the subdirectory as the first antenna, and the
  // ground plane (typed in lower case) is the second.
  const std::string dump = readFileBytes(elsewhere.file("text.dump"));
  ASSERT_EQ(dump.size(), 4000u);
  EXPECT_NE(textRow(dump, 0, 1).find("Half-wave dipole"), std::string::npos) << textRow(dump, 0, 1);
  EXPECT_NE(textRow(dump, 1, 1).find("ground plane"), std::string::npos) << textRow(dump, 1, 1);

  const std::map<std::string, EntryState> after = snapshot(dir.path());
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, state] : before) {
    const auto found = after.find(name);
    ASSERT_NE(found, after.end()) << name << " is gone";
    EXPECT_EQ(found->second, state) << name << " changed";
  }
  for (const auto& [name, state] : after) EXPECT_TRUE(before.count(name)) << name << " was made";
}

TEST_F(UserDirectoryTest, ADirectoryNobodyMayWriteToStillLists) {
  chmod(dir.path().c_str(), 0555);
  RunSpec launch;
  launch.workingDirectory = dir.path();
  launch.asUnprivilegedUser = true;  // root may write anywhere
  launch.input = "\n";               // the listing, then the end of the input at the prompt that follows it
  launch.args = {"--driver=headless"};
  const RunOutcome run = runViewer(launch);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, 1) << run.err;  // the input ended at the prompt
  const std::size_t listed = run.out.find("GP.PLT");
  ASSERT_NE(listed, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("yagi.plt", listed - std::min<std::size_t>(listed, 80)), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("No plot files in this directory"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(kFilePrompt, listed), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lobeview::testing
