// The Compose table of the window's input method. When SDL opens the input method, libX11 reads the locale's whole
// Compose table: for a UTF-8 locale 5,700 sequences in half a megabyte of text, about 10 ms before the first frame.
// The viewer's keyboard takes only the printable characters of code page 437, so the window gives the input method
// the sequences that end in one of those (about 270: the dead keys and Compose-key sequences of the accented
// letters, the currency signs, the dead keys followed by a space). Every key typed at a prompt composes what it
// composed before; sequences whose character the viewer would drop anyway are no longer known.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lobeview {

// The whole text of a file: a string of its own, or the file mapped into memory (a Compose table is half a
// megabyte, which a read would copy into fresh pages).
class FileText {
 public:
  explicit FileText(std::string text) : owned_(std::move(text)) {}
  // The file open as fd, of this size, mapped; nullopt when it cannot be.
  static std::optional<FileText> mapped(int fd, std::size_t size);
  FileText(FileText&& other) noexcept;
  FileText& operator=(FileText&&) = delete;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText();
  std::string_view text() const { return mapped_ ? std::string_view(mapped_, size_) : std::string_view(owned_); }

 private:
  FileText(const char* mapped, std::size_t size) : mapped_(mapped), size_(size) {}
  std::string owned_;
  const char* mapped_ = nullptr;
  std::size_t size_ = 0;
};

// Reads a whole file; nullopt when it cannot be read.
using ReadWholeFile = std::function<std::optional<FileText>(const std::string& path)>;

// The lines of a UTF-8 Compose table whose result is one character with a printable code page 437 code, as they
// are written, each ending in a newline; comments, blank lines and every other sequence are left out. An include
// line is replaced by the kept lines of the file it names, read through readFile, with "%L" standing for
// localeFile and "%S" for systemDirectory. nullopt when an included file cannot be read, names the user's home
// ("%H") or includes itself over and over: the table cannot be cut then.
std::optional<std::string> cp437ComposeLines(std::string_view table, const ReadWholeFile& readFile,
                                             const std::string& localeFile, const std::string& systemDirectory);

// The Compose file libX11 takes for a locale (setlocale's name for LC_CTYPE, such as "en_GB.UTF-8" or
// "C.UTF-8"): the name through the locale.alias of each directory, then its entry in that directory's compose.dir.
// localeDirectories are searched in order, as XLOCALEDIR's list and then the system's directory; a file that
// cannot be read is passed over, as libX11 passes it over. nullopt when no directory names a readable file.
struct ComposeFile {
  std::string path;
  FileText text;
};
std::optional<ComposeFile> localeComposeFile(const std::string& localeName,
                                             const std::vector<std::string>& localeDirectories,
                                             const ReadWholeFile& readFile);

}  // namespace lobeview
