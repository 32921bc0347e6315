// The line editor of the text-mode prompts on a terminal (libedit): cursor keys, the answers given before in this
// run, and Tab completion of the names the file prompt takes.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Reads one line after the prompt, which the editor shows itself (the text already on the terminal's line,
  // UTF-8 with escape sequences). nullopt at the end of the input.
  virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
};

// An editor on the terminal of in and out; nullptr when libedit cannot be loaded (the prompts then read plain
// lines).
std::unique_ptr<LineEditor> openLineEditor(std::FILE* in, std::FILE* out);

// What Tab does to the text typed so far (a path, or a name in the current directory): the text to insert at the
// cursor, and the names that fit when they are more than one. Offered are directories (with a "/"), plot files
// (.plt in any letter case) and NEC output files (recognised by their contents). A leading double quote is kept
// out of the path and left where it is.
struct FileCompletion {
  std::string insert;
  std::vector<std::string> candidates;  // sorted; empty when one name or none fits
};
FileCompletion completeFileName(std::string_view typed);

}  // namespace lobeview
