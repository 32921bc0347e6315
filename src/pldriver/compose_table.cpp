// Cutting a Compose table to the sequences the viewer can take, and finding the table libX11 reads for a locale.
// A Compose line is a sequence of keys in angle brackets, a colon, and the result: a string in double quotes (with
// \\, \", octal and \x escapes) and, mostly, the name of its keysym. The lines kept are copied as they are, so
// libX11 reads them as it read them before.
#include "pldriver/compose_table.h"

#include <sys/mman.h>

#include <cctype>
#include <utility>
#include <vector>

#include "base/code_page_437.h"

namespace lobeview {

namespace {

constexpr int kMaxIncludeDepth = 8;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

// The bytes of the quoted string that starts at s[i] (a double quote); nullopt when it is not closed or holds an
// escape that no printable character is written with.
std::optional<std::string> quotedString(std::string_view s, std::size_t i) {
  std::string out;
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return out;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    const char e = s[i];
    if (e == '\\' || e == '"') {
      out.push_back(e);
    } else if (e == 'x' || e == 'X') {
      int value = 0, digits = 0;
      while (digits < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
        const char h = s[++i];
        value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        ++digits;
      }
      if (digits == 0) return std::nullopt;
      out.push_back(static_cast<char>(value));
    } else if (e >= '0' && e <= '7') {
      int value = e - '0', digits = 1;
      while (digits < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
        value = value * 8 + (s[++i] - '0');
        ++digits;
      }
      out.push_back(static_cast<char>(value & 0xff));
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Whether a sequence line's result is one character with a printable code page 437 code.
bool endsInCp437Character(std::string_view line) {
  // The colon after the keys: a keysym's name (<colon> for the key itself) never holds one.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::size_t at = skipBlanks(line, colon + 1);
  if (at >= line.size() || line[at] != '"') return false;
  const std::optional<std::string> result = quotedString(line, at);
  if (!result || result->empty()) return false;
  const Utf8Character c = decodeUtf8(*result, 0);
  if (c.length == 0 || c.length != result->size()) return false;
  const int code = cp437CodeOf(c.codePoint);
  return code >= 32 && code != 127;
}

// The file an include line names, its %-escapes replaced; nullopt for %H and for a malformed line.
std::optional<std::string> includedPath(std::string_view line, const std::string& localeFile,
                                        const std::string& systemDirectory) {
  const std::size_t at = skipBlanks(line, 7);
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  const std::optional<std::string> written = quotedString(line, at);
  if (!written) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < written->size(); ++i) {
    if ((*written)[i] != '%') {
      path.push_back((*written)[i]);
      continue;
    }
    if (++i >= written->size()) return std::nullopt;
    switch ((*written)[i]) {
      case '%':
        path.push_back('%');
        break;
      case 'L':
        path += localeFile;
        break;
      case 'S':
        path += systemDirectory;
        break;
      default:  // %H, the user's own files, and anything unknown
        return std::nullopt;
    }
  }
  return path;
}

bool appendCp437Lines(std::string_view table, const ReadWholeFile& readFile, const std::string& localeFile,
                      const std::string& systemDirectory, int depth, std::string& out) {
  for (std::size_t start = 0; start < table.size();) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view whole = table.substr(start, end - start);
    start = end + 1;
    const std::string_view line = whole.substr(skipBlanks(whole, 0));
    if (line.empty() || line[0] == '#') continue;
    if (line.substr(0, 7) == "include" && (line.size() == 7 || isBlank(line[7]) || line[7] == '"')) {
      if (depth >= kMaxIncludeDepth) return false;
      const std::optional<std::string> path = includedPath(line, localeFile, systemDirectory);
      if (!path) return false;
      const std::optional<FileText> included = readFile(*path);
      if (!included || !appendCp437Lines(included->text(), readFile, localeFile, systemDirectory, depth + 1, out))
        return false;
      continue;
    }
    if (!endsInCp437Character(line)) continue;
    out.append(whole);
    out.push_back('\n');
  }
  return true;
}

// The right-hand side of the first line of an X locale database file whose left-hand side is `from` (leftToRight),
// or the left-hand side of the first whose right-hand side is (otherwise). The two sides are separated by a colon,
// as libX11 reads these files; lines without one are the old form and are passed over, as libX11 does.
std::optional<std::string> lookUp(std::string_view database, std::string_view from, bool leftToRight) {
  for (std::size_t start = 0; start < database.size();) {
    std::size_t end = database.find('\n', start);
    if (end == std::string_view::npos) end = database.size();
    std::string_view line = database.substr(start, end - start);
    start = end + 1;
    line = line.substr(skipBlanks(line, 0));
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view left = line.substr(0, colon);
    std::string_view right = line.substr(skipBlanks(line, colon + 1));
    right = right.substr(0, right.find(':'));
    while (!right.empty() && isBlank(right.back())) right.remove_suffix(1);
    if (right.empty()) continue;
    if ((leftToRight ? left : right) == from) return std::string(leftToRight ? right : left);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileText> FileText::mapped(int fd, std::size_t size) {
  if (size == 0) return FileText(std::string());
  // All of it is read at once: one call maps every page.
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (at == MAP_FAILED) return std::nullopt;
  return FileText(static_cast<const char*>(at), size);
}

FileText::FileText(FileText&& other) noexcept
    : owned_(std::move(other.owned_)), mapped_(other.mapped_), size_(other.size_) {
  other.mapped_ = nullptr;
  other.size_ = 0;
}

FileText::~FileText() {
  if (mapped_) munmap(const_cast<char*>(mapped_), size_);
}

std::optional<std::string> cp437ComposeLines(std::string_view table, const ReadWholeFile& readFile,
                                             const std::string& localeFile, const std::string& systemDirectory) {
  std::string out;
  if (!appendCp437Lines(table, readFile, localeFile, systemDirectory, 0, out)) return std::nullopt;
  return out;
}

std::optional<ComposeFile> localeComposeFile(const std::string& localeName,
                                             const std::vector<std::string>& localeDirectories,
                                             const ReadWholeFile& readFile) {
  std::string name = localeName;
  std::string lowered = localeName;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& directory : localeDirectories) {
    const std::optional<FileText> aliases = readFile(directory + "/locale.alias");
    if (!aliases) continue;
    std::optional<std::string> alias = lookUp(aliases->text(), localeName, true);
    if (!alias && lowered != localeName) alias = lookUp(aliases->text(), lowered, true);
    if (alias) {
      name = *alias;
      break;
    }
  }
  for (const std::string& directory : localeDirectories) {
    const std::optional<FileText> index = readFile(directory + "/compose.dir");
    if (!index) continue;
    const std::optional<std::string> file = lookUp(index->text(), name, false);
    if (!file) continue;
    const std::string path = (*file)[0] == '/' ? *file : directory + "/" + *file;
    if (std::optional<FileText> text = readFile(path)) return ComposeFile{path, std::move(*text)};
  }
  return std::nullopt;
}

}  // namespace lobeview
