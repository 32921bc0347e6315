// The window plot driver. The display surface hands it the shown page as the adapter holds it; the driver turns the
// bits into a 720 x 348 texture in the phosphor's colour and lets SDL stretch it, nearest-neighbour, to a window of
// the old monitor's 4:3 shape: its pixels were about 1.55 times taller than wide, so N across and 1.5 N down (2 x 3
// by default). Nothing is drawn unless the page changed or the window system lost the picture (expose, resize), so
// an idle viewer costs next to nothing.
//
// Keys arrive in two streams: SDL_TEXTINPUT for every key that types a character (so the keyboard layout and shift
// state are the system's), SDL_KEYDOWN for the keys that type none (Enter, Esc, Backspace, Tab, function and cursor
// keys). Printable keys are taken from the text stream only, so no key is delivered twice. Print Screen is the
// driver's own: it saves the picture of the shown page in the current directory and never reaches the viewer.
#include "pldriver/window_driver.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "display/key_codes.h"
#include "display/page_layout.h"
#include "display/code_page_437.h"
#include "pldriver/picture.h"
#include "report/atomic_file.h"

namespace lobeview {

namespace {

std::string gLastError;
bool gVideoRunning = false;

// SDL is opened only when a window is asked for: a headless run or a report never pays for loading it and the
// forty-odd libraries of the window system, audio and input that come with it (half of a headless run's time).
// The driver calls SDL through these pointers, looked up once; a library that is missing or lacks one of them
// is no display, as a display that cannot be reached is.
#define LOBEVIEW_SDL_FUNCTIONS(F)                                                                                  \
  F(SDL_CreateRenderer) F(SDL_CreateTexture) F(SDL_CreateWindow) F(SDL_DestroyRenderer) F(SDL_DestroyTexture)      \
  F(SDL_DestroyWindow) F(SDL_GetError) F(SDL_GetHint) F(SDL_GetNumVideoDrivers) F(SDL_GetRendererOutputSize)       \
  F(SDL_GetVideoDriver) F(SDL_InitSubSystem) F(SDL_PollEvent) F(SDL_PumpEvents) F(SDL_RenderClear)                 \
  F(SDL_RenderCopy) F(SDL_RenderPresent) F(SDL_SetHint) F(SDL_SetRenderDrawColor) F(SDL_SetWindowTitle) F(SDL_StartTextInput)            \
  F(SDL_StopTextInput) F(SDL_UpdateTexture) F(SDL_WaitEventTimeout) F(SDL_getenv)

struct SdlLibrary {
#define LOBEVIEW_SDL_POINTER(name) decltype(&::name) name = nullptr;
  LOBEVIEW_SDL_FUNCTIONS(LOBEVIEW_SDL_POINTER)
#undef LOBEVIEW_SDL_POINTER
};

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
SdlLibrary gSdl;
bool gSdlLoaded = false;

// Opens SDL once; it stays loaded until the program ends.
bool loadSdl() {
  if (gSdlLoaded) return true;
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    gLastError = std::string("cannot load ") + kSdlLibrary + (why ? std::string(": ") + why : std::string());
    return false;
  }
  SdlLibrary sdl;
#define LOBEVIEW_SDL_LOOKUP(name)                                                          \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name));                  \
  if (!sdl.name) {                                                                         \
    gLastError = std::string(kSdlLibrary) + " has no " #name;                              \
    dlclose(library);                                                                      \
    return false;                                                                          \
  }
  LOBEVIEW_SDL_FUNCTIONS(LOBEVIEW_SDL_LOOKUP)
#undef LOBEVIEW_SDL_LOOKUP
  gSdl = sdl;
  gSdlLoaded = true;
  return true;
}

void recordSdlError(std::string_view what) { gLastError = std::string(what) + ": " + gSdl.SDL_GetError(); }

// Starts SDL's video once; it then runs until the program ends, since unloading the window system's libraries in
// the middle of a run buys nothing. Left to itself, SDL falls back to its offscreen driver when no display is
// reachable, and a viewer there would wait for keys from a window nobody can see; so unless the user names a video
// driver (SDL_VIDEODRIVER, as tests do), only drivers that show something are tried. Wayland is left out when no
// compositor can be found, where libwayland would only complain on standard error.
bool startVideo() {
  if (gVideoRunning) return true;
  if (!loadSdl()) return false;
  // Ctrl-C and SIGTERM keep their usual effect: SDL would turn them into a quit event, which a text-mode prompt
  // waiting on standard input never sees.
  gSdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* asked = gSdl.SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked || *asked == '\0') {
    const char* runtimeDir = gSdl.SDL_getenv("XDG_RUNTIME_DIR");
    const char* waylandDisplay = gSdl.SDL_getenv("WAYLAND_DISPLAY");
    const bool waylandReachable = runtimeDir || (waylandDisplay && waylandDisplay[0] == '/');
    std::string drivers;
    for (int i = 0; i < gSdl.SDL_GetNumVideoDrivers(); ++i) {
      const std::string_view name = gSdl.SDL_GetVideoDriver(i);
      if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
      if (name == "wayland" && !waylandReachable) continue;
      if (!drivers.empty()) drivers += ',';
      drivers += name;
    }
    if (drivers.empty()) {
      gLastError = "SDL has no video driver for a display";
      return false;
    }
    gSdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (gSdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    recordSdlError("SDL");
    return false;
  }
  gVideoRunning = true;
  return true;
}

// The key string of an SDL key that types no character; empty for the keys the viewer does not know.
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
    case SDLK_F11:
      return extended(keys::kF11);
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

class WindowDriver : public PlotDriver {
 public:
  explicit WindowDriver(const WindowOptions& options) : options_(options), colour_(phosphorColour(options.phosphor)) {
    options_.scale = std::max(1, options_.scale);
    // The eight texture pixels of every page byte, bit 7 the leftmost: a page is turned into the texture a byte at a
    // time.
    const std::uint32_t lit = 0xff000000u | std::uint32_t(colour_.r) << 16 | std::uint32_t(colour_.g) << 8 | colour_.b;
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned bit = 0; bit < 8; ++bit) octets_[byte][bit] = (byte >> (7 - bit)) & 1u ? lit : 0xff000000u;
    }
  }
  ~WindowDriver() override { close(); }

  std::string failureReason() const override { return gLastError; }

  bool open(std::string_view title) override {
    if (window_) return true;
    if (!loadSdl()) return false;
    gSdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest-neighbour: sharp pixels, no blur
    gSdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The software renderer draws into the window system's own framebuffer (MIT-SHM on X11); without this SDL
    // would probe OpenGL with a hidden test window first.
    gSdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!startVideo()) return false;
    // A title is UTF-8 to the window system; a file name may be in any encoding.
    const std::string name = utf8WithReplacements(title);
    window_ = gSdl.SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowWidth(),
                               windowHeight(), SDL_WINDOW_RESIZABLE);
    if (!window_) {
      recordSdlError("SDL_CreateWindow");
      close();
      return false;
    }
    // SDL's software renderer: one nearest-neighbour blit per changed page needs no graphics card, and so no GL
    // library comes into the process (none of its threads, start-up time or driver quirks).
    renderer_ = gSdl.SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      recordSdlError("SDL_CreateRenderer");
      close();
      return false;
    }
    texture_ = gSdl.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                                      kPageHeight);
    if (!texture_) {
      recordSdlError("SDL_CreateTexture");
      close();
      return false;
    }
    gSdl.SDL_StartTextInput();
    keys_.clear();
    closed_ = false;
    pixels_.assign(std::size_t(kPageWidth) * kPageHeight, 0xff000000u);
    render();
    return true;
  }

  void close() override {
    if (texture_) gSdl.SDL_DestroyTexture(texture_);
    if (renderer_) gSdl.SDL_DestroyRenderer(renderer_);
    if (window_) gSdl.SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (gVideoRunning) {
      gSdl.SDL_StopTextInput();
      gSdl.SDL_PumpEvents();  // lets the window system take the window off the screen now
    }
  }

  void present(const PageBytes& page) override {
    if (!texture_) return;
    shown_ = page;
    for (int y = 0; y < kPageHeight; ++y) {
      const std::uint8_t* row = pageRow(page, y);
      std::uint32_t* out = pixels_.data() + std::size_t(y) * kPageWidth;
      for (int b = 0; b < kPageWidth / 8; ++b) std::copy_n(octets_[row[b]].begin(), 8, out + 8 * b);
    }
    gSdl.SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPageWidth * int(sizeof(std::uint32_t)));
    render();
  }

  DriverKey pollKey() override {
    drainEvents();
    if (!keys_.empty()) {
      DriverKey key{KeyStatus::key, std::move(keys_.front())};
      keys_.pop_front();
      return key;
    }
    if (closed_) return {KeyStatus::quit, {}};
    return {};
  }

  // The viewer calls this right after a pollKey that found nothing, which has just pumped the window system's
  // events: an idle viewer pumps twice per wait (once here, once in the next pollKey), which keeps it well below
  // 1 % of a core at a wait of 10 ms.
  void setTitle(std::string_view title) override {
    if (window_) gSdl.SDL_SetWindowTitle(window_, utf8WithReplacements(title).c_str());
  }

  void waitForInput(int maxMilliseconds) override {
    if (!keys_.empty() || closed_ || !window_) return;
    SDL_Event event;
    if (gSdl.SDL_WaitEventTimeout(&event, std::max(0, maxMilliseconds)) == 1) {
      handle(event);
      drainEvents();
    }
  }

 private:
  int windowWidth() const { return pictureWidth(options_.scale); }
  int windowHeight() const { return pictureHeight(options_.scale); }

  void drainEvents() {
    if (!gVideoRunning) return;
    SDL_Event event;
    while (gSdl.SDL_PollEvent(&event) == 1) handle(event);
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          render();
        }
        break;
      case SDL_TEXTINPUT:
        for (const char c : textInputToCp437(event.text.text)) keys_.emplace_back(1, c);
        break;
      case SDL_KEYDOWN: {
        if (event.key.keysym.sym == SDLK_PRINTSCREEN) {
          if (event.key.repeat == 0) saveScreenshot();
          break;
        }
        std::string key = keyForKeycode(event.key.keysym.sym, event.key.keysym.mod);
        if (!key.empty()) keys_.push_back(std::move(key));
        break;
      }
      default:
        break;
    }
  }

  // Saves the picture --picture would write of the shown page as lobeview-YYYYMMDD-HHMMSS.png in the current
  // directory. A second one within the same second gets "-2", "-3", ... rather than replacing the first; the file
  // appears whole or not at all.
  void saveScreenshot() {
    const std::vector<unsigned char> png = encodePicturePng(shown_, options_);
    if (png.empty()) {
      std::fputs("lobeview: the screenshot could not be encoded\n", stderr);
      return;
    }
    const std::string_view contents(reinterpret_cast<const char*>(png.data()), png.size());
    const std::string name = screenshotFileName(std::time(nullptr));
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 1; n < 100; ++n) {
      const std::string path = n == 1 ? name : stem + "-" + std::to_string(n) + ".png";
      std::string error;
      switch (writeFileAtomically(path, contents, false, error)) {
        case WriteResult::written:
          std::fprintf(stderr, "lobeview: saved %s\n", path.c_str());
          return;
        case WriteResult::exists:
          continue;
        case WriteResult::notRegularFile:
        case WriteResult::failed:
          std::fprintf(stderr, "lobeview: cannot save the screenshot: %s\n", error.empty() ? path.c_str() : error.c_str());
          return;
      }
    }
    std::fprintf(stderr, "lobeview: cannot save the screenshot: %s and 98 more exist already\n", name.c_str());
  }

  // Draws the texture into the largest rectangle of the window's shape that fits, centred on black.
  void render() {
    if (!renderer_) return;
    int outputWidth = 0, outputHeight = 0;
    gSdl.SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    SDL_Rect target{0, 0, windowWidth(), windowHeight()};
    if (outputWidth != target.w || outputHeight != target.h) {
      const double fit =
          std::min(double(outputWidth) / windowWidth(), double(outputHeight) / windowHeight());
      target.w = std::max(1, static_cast<int>(windowWidth() * fit));
      target.h = std::max(1, static_cast<int>(windowHeight() * fit));
      target.x = (outputWidth - target.w) / 2;
      target.y = (outputHeight - target.h) / 2;
    }
    gSdl.SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    gSdl.SDL_RenderClear(renderer_);
    gSdl.SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    gSdl.SDL_RenderPresent(renderer_);
  }

  WindowOptions options_;
  Rgb colour_;
  std::array<std::array<std::uint32_t, 8>, 256> octets_{};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  PageBytes shown_{};  // the page last presented, for Print Screen
  std::deque<std::string> keys_;
  bool closed_ = false;
};

}  // namespace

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

bool windowDisplayAvailable() { return startVideo(); }

std::string lastWindowError() { return gLastError; }

std::unique_ptr<PlotDriver> makeWindowDriver(const WindowOptions& options) {
  return std::make_unique<WindowDriver>(options);
}

}  // namespace lobeview
