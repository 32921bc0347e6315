// The screen colours of the old monitors: the lit pixels of a page in white, green or amber phosphor, on black.
#pragma once

#include <cstdint>

namespace lobeview {

enum class Phosphor { white, green, amber };

struct PhosphorColour {
  std::uint8_t r, g, b;
};

constexpr PhosphorColour phosphorColour(Phosphor p) {
  switch (p) {
    case Phosphor::green:
      return {51, 255, 51};
    case Phosphor::amber:
      return {255, 176, 0};
    case Phosphor::white:
      break;
  }
  return {255, 255, 255};
}

}  // namespace lobeview
