// The words of nec2c's listing: its lines are blank-separated fields, its numbers plain decimals (a "+" may lead).
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/portability.h"

namespace lobeview {

// The blank- or tab-separated fields of a line, in order; none for a blank line.
inline std::vector<std::string_view> necFields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

// The finite number that is the whole of text (float or double, correctly rounded); nothing for anything else.
template <typename Number>
std::optional<Number> necNumber(std::string_view text) {
  Number value{};
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = realFromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace lobeview
