#include "pldriver/window_keys.h"

#include <string_view>

#include "base/code_page_437.h"
#include "display/key_codes.h"
#include "pldriver/window_driver.h"

namespace lobeview {

std::string keyForKeycode(SDL_Keycode key, Uint16 modifiers) {
  using keys::extended;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return std::string(1, keys::kEnter);
    case SDLK_ESCAPE:
      return std::string(1, keys::kEsc);
    case SDLK_BACKSPACE:
      return std::string(1, keys::kBackspace);
    case SDLK_TAB:
      return std::string(1, keys::kTab);
    case SDLK_F12:
      return extended(keys::kF12);
    case SDLK_HOME:
      return extended(keys::kHome);
    case SDLK_UP:
      return extended(keys::kUp);
    case SDLK_PAGEUP:
      return extended(keys::kPageUp);
    case SDLK_LEFT:
      return extended(keys::kLeft);
    case SDLK_RIGHT:
      return extended(keys::kRight);
    case SDLK_END:
      return extended(keys::kEnd);
    case SDLK_DOWN:
      return extended(keys::kDown);
    case SDLK_PAGEDOWN:
      return extended(keys::kPageDown);
    case SDLK_INSERT:
      return extended(keys::kInsert);
    case SDLK_DELETE:
      return extended(keys::kDelete);
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return extended(keys::kF1 + static_cast<int>(key - SDLK_F1));
  // With Num Lock off the keypad is a cursor pad and types no text.
  if ((modifiers & KMOD_NUM) == 0) {
    switch (key) {
      case SDLK_KP_7:
        return extended(keys::kHome);
      case SDLK_KP_8:
        return extended(keys::kUp);
      case SDLK_KP_9:
        return extended(keys::kPageUp);
      case SDLK_KP_4:
        return extended(keys::kLeft);
      case SDLK_KP_6:
        return extended(keys::kRight);
      case SDLK_KP_1:
        return extended(keys::kEnd);
      case SDLK_KP_2:
        return extended(keys::kDown);
      case SDLK_KP_3:
        return extended(keys::kPageDown);
      case SDLK_KP_0:
        return extended(keys::kInsert);
      case SDLK_KP_PERIOD:
        return extended(keys::kDelete);
      default:
        break;
    }
  }
  return {};
}

// Only the printable codes are typed: the glyphs of the control codes (smileys, arrows, the note of code 13) must not
// turn into Enter or Esc when somebody types them. A malformed byte is skipped.
std::string textInputToCp437(std::string_view utf8) {
  std::string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character c = decodeUtf8(utf8, i);
    if (c.length == 0) {
      ++i;
      continue;
    }
    i += c.length;
    const int code = cp437CodeOf(c.codePoint);
    if (code >= 32 && code != 127) codes.push_back(static_cast<char>(code));
  }
  return codes;
}

}  // namespace lobeview
