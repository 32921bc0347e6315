/*
 * Gives tests their file, environment and csv helpers. The scratch classes build on two functions:
 * makeTemporaryDirectory creates the directory and removeTree deletes it when the owner is
 * destroyed. Setup failures throw, while cleanup ignores errors because it runs in destructors.
 */
#include "support/test_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace lobeview::testing {

std::string sourcePath(std::string_view relative) {
  return std::string(LOBEVIEW_SOURCE_DIR) + "/" + std::string(relative);
}

std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
  // The map lets a change replace or drop an inherited entry, and leaves the result sorted by
  // name.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    // Only the first '=' splits, so "A=b=c" is A with the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::string makeTemporaryDirectory(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // This comes before the increment that descends into the directory, which needs read and enter
    // permission. Symlinks are skipped because chmod would change their target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
  }
  chmod(path.c_str(), 0755);
  std::filesystem::remove_all(path, ignored);
}

ScratchDirectory::ScratchDirectory() : path_(makeTemporaryDirectory("lobeview-test")) {
  chmod(path_.c_str(), 0755);  // an unprivileged user must be able to enter it
}

ScratchDirectory::~ScratchDirectory() { removeTree(path_); }

ScratchWorkingDirectory::ScratchWorkingDirectory() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(scratch_.path());
}

// The body runs before scratch_ is destroyed, so the process has left the directory by the time it
// is removed.
ScratchWorkingDirectory::~ScratchWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Starts with one field, so an empty line yields one empty field. The line "a,""b"",c",d gives
// a,"b",c and d: doubled quotes inside quotes become one, and quoted commas do not split.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace lobeview::testing
