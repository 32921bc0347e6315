// What Tab does at a file prompt: the text typed so far (a path, or a name in the current directory) gets the part
// every name that fits shares, and when more than one fits they are listed. The names come from the layer that
// knows which files the prompt opens (plotfile's completeFileName); the prompts of every front end take them
// through this one type.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

struct FileCompletion {
  std::string insert;                   // the text to add at the cursor
  std::vector<std::string> candidates;  // sorted; empty when one name or none fits
};

using FileCompleter = std::function<FileCompletion(std::string_view typed)>;

}  // namespace lobeview
