// The line editor of the text-mode prompts on a terminal (libedit): cursor keys, the answers given before in this
// run, and Tab completion of the names the file prompt takes (display/file_completion.h).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/file_completion.h"

namespace lobeview {

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Reads one line after the prompt, which the editor shows itself (the text already on the terminal's line,
  // UTF-8 with escape sequences). nullopt at the end of the input.
  virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
};

// An editor on the terminal of in and out, Tab completing through complete (none: Tab does nothing); nullptr when
// libedit cannot be loaded (the prompts then read plain lines).
std::unique_ptr<LineEditor> openLineEditor(std::FILE* in, std::FILE* out, FileCompleter complete);

}  // namespace lobeview
