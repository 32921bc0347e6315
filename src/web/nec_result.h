// What the page's NEC module hands back for one nec2c output: the conversion's outcome, its plot text or its error,
// and its notes, packed into one byte string that is copied from the NEC module's memory into the viewer's. Both
// modules are built from this header, so the two ends always agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

struct NecResult {
  enum class Outcome : char { converted = 'c', refused = 'r', outOfMemory = 'm' };
  Outcome outcome = Outcome::refused;
  std::string text;                // the plot file's text (converted) or why nothing was converted (refused)
  std::vector<std::string> notes;  // what the user should know also when the conversion succeeds
  std::uint32_t errorLine = 0;     // refused: the line of the file the reading failed at; 0 the file as a whole
};

namespace nec_result_detail {

inline void putText(std::string& packed, std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>((length >> shift) & 0xff);
  packed += text;
}

inline std::optional<std::string> takeText(std::string_view& packed) {
  if (packed.size() < 4) return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= std::uint32_t(static_cast<unsigned char>(packed[i])) << (8 * i);
  packed.remove_prefix(4);
  if (packed.size() < length) return std::nullopt;
  std::string text(packed.substr(0, length));
  packed.remove_prefix(length);
  return text;
}

}  // namespace nec_result_detail

// The outcome byte, the error line (4 bytes, little-endian), then the text and each note, each after its length (4
// bytes, little-endian).
inline std::string packNecResult(const NecResult& result) {
  std::string packed(1, static_cast<char>(result.outcome));
  for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>((result.errorLine >> shift) & 0xff);
  nec_result_detail::putText(packed, result.text);
  for (const std::string& note : result.notes) nec_result_detail::putText(packed, note);
  return packed;
}

// Nothing when the bytes are not what packNecResult makes.
inline std::optional<NecResult> unpackNecResult(std::string_view packed) {
  if (packed.empty()) return std::nullopt;
  NecResult result;
  result.outcome = static_cast<NecResult::Outcome>(packed.front());
  if (result.outcome != NecResult::Outcome::converted && result.outcome != NecResult::Outcome::refused &&
      result.outcome != NecResult::Outcome::outOfMemory)
    return std::nullopt;
  packed.remove_prefix(1);
  if (packed.size() < 4) return std::nullopt;
  for (int i = 0; i < 4; ++i) result.errorLine |= std::uint32_t(static_cast<unsigned char>(packed[i])) << (8 * i);
  packed.remove_prefix(4);
  std::optional<std::string> text = nec_result_detail::takeText(packed);
  if (!text) return std::nullopt;
  result.text = std::move(*text);
  while (!packed.empty()) {
    std::optional<std::string> note = nec_result_detail::takeText(packed);
    if (!note) return std::nullopt;
    result.notes.push_back(std::move(*note));
  }
  return result;
}

}  // namespace lobeview
