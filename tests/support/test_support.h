// Shared fixtures: a text console that records what the viewer writes and answers prompts from a list, and a driver
// that stands in for the window.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/plot_driver.h"
#include "support/named_cases.h"

namespace lobeview::testing {

// Records text-mode output as the terminal would show it: characters as their code page 437 codes, "\n" for a line
// end, "<clear>" for a cleared screen, "<bright>"/"<normal>" for colour changes.
class StringConsole : public TextConsole {
 public:
  std::string output;
  std::deque<std::string> input;  // lines answered at text-mode prompts; empty: end of input
  bool recordColours = false;

  void write(std::string_view cp437) override { output += cp437; }
  void lineEnd() override { output += '\n'; }
  void clearScreen() override { output += "<clear>"; }
  void setBright(bool bright) override {
    if (recordColours) output += bright ? "<bright>" : "<normal>";
  }
  std::optional<std::string> readLine() override {
    if (input.empty()) return std::nullopt;
    std::string line = input.front();
    input.pop_front();
    output += '\n';  // as a terminal echoes the Enter
    return line;
  }
};

// A graphics driver without a screen: it counts presents and reports quit when asked for a live key.
class NullDriver : public PlotDriver {
 public:
  bool available = true;
  bool isOpen = false;
  int presents = 0;
  PageBytes lastPresented{};

  bool open(std::string_view) override { return isOpen = available; }
  void close() override { isOpen = false; }
  void present(const PageBytes& page) override {
    ++presents;
    lastPresented = page;
  }
  DriverKey pollKey() override { return {KeyStatus::quit, {}}; }
  void waitForInput(int) override {}
  std::vector<std::string> notes;  // what showNote was given, in order
  void showNote(std::string_view note) override { notes.emplace_back(note); }
  std::vector<bool> readings;  // what readingAnswer was told, in order
  void readingAnswer(bool reading) override { readings.push_back(reading); }
};

// A path to a checked-in file of the source tree.
std::string sourcePath(std::string_view relative);

// Changes to a child's environment: a value sets the variable, nullopt removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
// The test's own environment with the changes made, as "NAME=value" entries.
std::vector<std::string> environmentWith(const EnvironmentChanges& changes);

// A fresh directory "STEM-XXXXXX" under the system's temporary directory, mode 0700.
std::string makeTemporaryDirectory(const char* stem);
// Removes a tree, giving back the permissions a test may have taken from its directories first.
void removeTree(const std::string& path);

// A fresh directory that any user may enter and read (mode 0755), removed with everything in it by the destructor.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Makes a scratch directory the working directory for its lifetime; the old working directory comes back after.
class ScratchWorkingDirectory {
 public:
  ScratchWorkingDirectory();
  ~ScratchWorkingDirectory();
  ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
  ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;
  const std::string& path() const { return scratch_.path(); }

 private:
  std::string previous_;
  ScratchDirectory scratch_;
};

std::string readFileBytes(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

// The fields of a csv line, quotes undone.
std::vector<std::string> csvFields(const std::string& line);

}  // namespace lobeview::testing
