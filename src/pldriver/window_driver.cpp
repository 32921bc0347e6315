// The window plot driver. The display surface hands it the shown page as the adapter holds it; the driver draws the
// page in the phosphor's colour straight into the window's own framebuffer (MIT-SHM on X11), in the old monitor's
// 4:3 shape: its pixels were about 1.5 times taller than wide, so N across and 1.5 N down at whole scale N. At a
// whole scale that fills the window only the page rows that changed are drawn and handed to the window system,
// each picture row written once from a table of the pixels of every page byte and copied to the rows that repeat
// it; at any other size (a resized window, full screen, a screen too small for scale 1) the picture is the one
// scaler's (display/picture_scale.h), grey where page pixels share a window pixel, so no page column is lost.
// Nothing is drawn unless the page changed or the window system lost the picture (expose, resize), and the driver
// sleeps in the event wait until the window system has something for it, so an idle viewer never wakes up.
//
// Keys arrive in two streams: SDL_TEXTINPUT for every key that types a character (so the keyboard layout and shift
// state are the system's), SDL_KEYDOWN for the keys that type none (Enter, Esc, Backspace, Tab, function and cursor
// keys). Printable keys are taken from the text stream only, so no key is delivered twice. Print Screen and Ctrl+S
// (which desktops leave to the window) are the driver's own: they save the picture shown in the current directory;
// F11 and Alt+Enter switch full screen. None of them reaches the viewer.
#include "pldriver/window_driver.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/code_page_437.h"
#include "display/key_codes.h"
#include "display/page_layout.h"
#include "display/picture_scale.h"
#include "pldriver/compose_table.h"
#include "pldriver/picture.h"
#include "pldriver/wake_relay.h"
#include "pldriver/window_keys.h"

namespace lobeview {

namespace {

std::string gLastError;

// Room for the window system's frame around a window: a title bar above (kFrameTop of kFrameHeight), borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 64;
constexpr int kFrameTop = 40;
// How long the title says where a picture was saved.
constexpr auto kNoteTime = std::chrono::seconds(3);
bool gVideoRunning = false;

// SDL is opened only when a window is asked for: a headless run or a report never pays for loading it and the
// forty-odd libraries of the window system, audio and input that come with it (half of a headless run's time).
// The driver calls SDL through these pointers, looked up once; a library that is missing or lacks one of them
// is no display, as a display that cannot be reached is.
// clang-format off
#define LOBEVIEW_SDL_FUNCTIONS(F)                                                                             \
  F(SDL_CreateRGBSurfaceWithFormatFrom) F(SDL_CreateWindow) F(SDL_DestroyWindow) F(SDL_EventState)            \
  F(SDL_FillRect) F(SDL_FreeSurface) F(SDL_GetError) F(SDL_GetHint) F(SDL_GetNumVideoDrivers)                 \
  F(SDL_GetVideoDriver) F(SDL_GetWindowSurface) F(SDL_GetWindowWMInfo) F(SDL_InitSubSystem) F(SDL_PollEvent)  \
  F(SDL_PumpEvents) F(SDL_SetHint) F(SDL_SetWindowTitle) F(SDL_StartTextInput) F(SDL_StopTextInput)           \
  F(SDL_UpdateWindowSurfaceRects) F(SDL_UpperBlit) F(SDL_WaitEvent) F(SDL_WaitEventTimeout)                   \
  F(SDL_getenv) F(SDL_GetDisplayUsableBounds) F(SDL_GetDisplayBounds) F(SDL_GetWindowFlags)                   \
  F(SDL_SetWindowFullscreen) F(SDL_GetWindowDisplayIndex) F(SDL_SetWindowBordered) F(SDL_SetWindowPosition)   \
  F(SDL_SetWindowSize) F(SDL_GetWindowSize) F(SDL_GetWindowPosition) F(SDL_PushEvent)
// clang-format on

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
#define LOBEVIEW_SDL_LOOKUP(name)                                         \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name)); \
  if (!sdl.name) {                                                        \
    gLastError = std::string(kSdlLibrary) + " has no " #name;             \
    dlclose(library);                                                     \
    return false;                                                         \
  }
  LOBEVIEW_SDL_FUNCTIONS(LOBEVIEW_SDL_LOOKUP)
#undef LOBEVIEW_SDL_LOOKUP
  gSdl = sdl;
  gSdlLoaded = true;
  return true;
}

void recordSdlError(std::string_view what) { gLastError = std::string(what) + ": " + gSdl.SDL_GetError(); }

// Environment variables set while SDL's video starts and put back as they were afterwards: SDL and the libraries
// it loads read them only then, and the viewer's own environment stays the user's.
class StartEnvironment {
 public:
  StartEnvironment() = default;
  StartEnvironment(const StartEnvironment&) = delete;
  StartEnvironment& operator=(const StartEnvironment&) = delete;
  ~StartEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }
  void set(const char* name, const std::string& value) {
    const char* before = getenv(name);
    saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A file of the locale database, mapped.
std::optional<FileText> readWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  std::optional<FileText> text = regular ? FileText::mapped(fd, std::size_t(info.st_size)) : std::nullopt;
  ::close(fd);
  return text;
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The name of the user's LC_CTYPE locale when it is a UTF-8 one, found as SDL finds it just before it opens the
// input method (setlocale(LC_ALL, "") for the moment, then the locale the program had); nullopt otherwise.
std::optional<std::string> userUtf8Locale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string before = current ? current : "C";
  std::optional<std::string> name;
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && std::string_view(nl_langinfo(CODESET)) == "UTF-8") name = ctype;
  }
  std::setlocale(LC_ALL, before.c_str());
  return name;
}

// The cut Compose table (pldriver/compose_table.h) of the locale SDL's input method opens in, in a memory file
// that XCOMPOSEFILE names while SDL starts. Nothing is changed when the user chose a table of their own
// (XCOMPOSEFILE, ~/.XCompose), when the locale is not a UTF-8 one (its table is small, and not in UTF-8), or when
// its table cannot be found or cut: libX11 then reads what it always read.
class CutComposeTable {
 public:
  CutComposeTable() = default;
  CutComposeTable(const CutComposeTable&) = delete;
  CutComposeTable& operator=(const CutComposeTable&) = delete;
  ~CutComposeTable() {
    if (fd_ >= 0) ::close(fd_);
  }

  void install(StartEnvironment& environment) {
    if (getenv("XCOMPOSEFILE")) return;
    if (const char* home = getenv("HOME"); home && *home) {
      if (fileExists(std::string(home) + "/.XCompose")) return;
      const char* config = getenv("XDG_CONFIG_HOME");
      const std::string configHome = config && *config ? std::string(config) : std::string(home) + "/.config";
      if (fileExists(configHome + "/XCompose")) return;
    }
    const std::optional<std::string> locale = userUtf8Locale();
    if (!locale) return;
    // libX11's search path: XLOCALEDIR's directories (unless the program is set-user-ID), then its own.
    const std::string systemDirectory = "/usr/share/X11/locale";
    std::vector<std::string> directories;
    if (const char* list = getenv("XLOCALEDIR"); list && getuid() == geteuid()) {
      const std::string_view dirs = list;
      for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        if (end > start) directories.emplace_back(dirs.substr(start, end - start));
        start = end + 1;
      }
    }
    directories.push_back(systemDirectory);
    const std::optional<ComposeFile> table = localeComposeFile(*locale, directories, readWholeFile);
    if (!table) return;
    const std::optional<std::string> cut =
        cp437ComposeLines(table->text.text(), readWholeFile, table->path, systemDirectory);
    if (!cut) return;
    const int fd = memfd_create("lobeview-compose", MFD_CLOEXEC);
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < cut->size()) {
      const ssize_t n = ::write(fd, cut->data() + written, cut->size() - written);
      if (n <= 0) {
        ::close(fd);
        return;
      }
      written += std::size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (::access(path.c_str(), R_OK) != 0) {  // no /proc: libX11 could not open it
      ::close(fd);
      return;
    }
    fd_ = fd;
    environment.set("XCOMPOSEFILE", path);
  }

 private:
  int fd_ = -1;
};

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
  StartEnvironment environment;
  // SDL connects to the session bus for input methods (IBus, Fcitx) and the screen saver, none of which the viewer
  // uses: its keys come from the window system, and it lets the screen saver run. An address that cannot be
  // reached fails at once (SDL then does not try again); outside a desktop session libdbus would otherwise look for
  // dbus-launch to start a bus, a fork and a walk along the PATH before the first frame.
  environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lobeview-uses-no-session-bus");
  // The input method is libX11's own, the one that reads the Compose table, whatever input-method server the
  // session names: a server's conversions (Japanese, Chinese) give characters the viewer's prompts cannot take.
  environment.set("XMODIFIERS", "@im=none");
  CutComposeTable compose;
  compose.install(environment);
  if (gSdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    recordSdlError("SDL");
    return false;
  }
  gVideoRunning = true;
  return true;
}

// The window can go away under the viewer: another X client may destroy it (xdotool windowclose, a session that
// kills its windows). Every request on it then fails with BadWindow or BadDrawable, which Xlib's own handler (behind
// SDL's) prints before it exits the program with status 1. The viewer takes that as the window being closed: its
// errors are noted here and passed over, and the driver reports quit. Errors about anything else go on to the
// handler that was there before. Xlib is SDL's, already loaded, and reached only through dlsym. The window's
// DestroyNotify, which SDL hands on as a window-system event, wakes an idle viewer that waits for events.
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction gPreviousXErrorHandler = nullptr;
unsigned long gXWindow = 0;  // the window the viewer shows, 0 when none
bool gXWindowGone = false;   // set by the error handler, which runs in the thread that talks to X

extern "C" int passOverGoneWindow(Display* display, XErrorEvent* error) {
  constexpr unsigned char kBadWindow = 3, kBadDrawable = 9;
  if (gXWindow != 0 && error->resourceid == gXWindow &&
      (error->error_code == kBadWindow || error->error_code == kBadDrawable)) {
    gXWindowGone = true;
    return 0;
  }
  return gPreviousXErrorHandler ? gPreviousXErrorHandler(display, error) : 0;
}

// Notes the window's X id and puts the handler in place (once), when SDL shows the window through X11.
void watchXWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (gSdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  static bool installed = false;
  if (!installed) {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    auto setHandler =
        xlib ? reinterpret_cast<XErrorHandlerFunction (*)(XErrorHandlerFunction)>(dlsym(xlib, "XSetErrorHandler"))
             : nullptr;
    if (!setHandler) return;
    gPreviousXErrorHandler = setHandler(passOverGoneWindow);
    installed = true;
  }
  gXWindow = info.info.x11.window;
  gXWindowGone = false;
  gSdl.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Whether a window manager looks after the window: on X11 one that says so on the root window
// (_NET_SUPPORTING_WM_CHECK); any other window system has one of its own. Without one, a request for full screen
// goes to nobody.
bool windowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (gSdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using RootWindow = ::Window (*)(Display*);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto internAtom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto rootWindow = reinterpret_cast<RootWindow>(dlsym(xlib, "XDefaultRootWindow"));
  const auto getProperty = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
  const auto xFree = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  dlclose(xlib);
  if (!internAtom || !rootWindow || !getProperty || !xFree) return true;
  Display* display = info.info.x11.display;
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  constexpr Atom kWindowType = 33;  // XA_WINDOW
  const bool found = getProperty(display, rootWindow(display), check, 0, 1, False, kWindowType, &type, &format, &count,
                                 &after, &data) == 0 &&
                     count == 1;
  if (data) xFree(data);
  return found;
}

bool isXWindowDestroyed(const SDL_Event& event) {
  const SDL_SysWMmsg* msg = event.syswm.msg;
  return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
         msg->msg.x11.event.xdestroywindow.window == gXWindow;
}

class WindowDriver : public PlotDriver {
 public:
  explicit WindowDriver(const WindowOptions& options) : options_(options), colour_(phosphorColour(options.phosphor)) {
    options_.scale = std::max(1, options_.scale);
    // The eight window pixels of every page byte, bit 7 the leftmost: a page is turned into pixels a byte at a
    // time.
    const std::uint32_t lit = 0xff000000u | std::uint32_t(colour_.r) << 16 | std::uint32_t(colour_.g) << 8 | colour_.b;
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned bit = 0; bit < 8; ++bit) octets_[byte][bit] = (byte >> (7 - bit)) & 1u ? lit : 0xff000000u;
    }
    for (unsigned grey = 0; grey < 256; ++grey) {
      const auto level = static_cast<std::uint8_t>(grey);
      shades_[grey] = 0xff000000u | std::uint32_t(shadeOf(colour_.r, level)) << 16 |
                      std::uint32_t(shadeOf(colour_.g, level)) << 8 | shadeOf(colour_.b, level);
    }
  }
  ~WindowDriver() override { close(); }

  std::string failureReason() const override { return gLastError; }

  bool open(std::string_view title) override {
    if (window_) {  // opened for the text screen before the graphics mode
      setTitle(title);
      return true;
    }
    if (!loadSdl()) return false;
    gSdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window system's own framebuffer (MIT-SHM on X11) is drawn into directly; without this SDL would probe
    // OpenGL with a hidden test window first.
    gSdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!startVideo()) return false;
    // A title is UTF-8 to the window system; a file name may be in any encoding.
    title_ = utf8WithReplacements(title);
    const SDL_Rect place = firstPlace();
    window_ = gSdl.SDL_CreateWindow(title_.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      recordSdlError("SDL_CreateWindow");
      close();
      return false;
    }
    if (!gSdl.SDL_GetWindowSurface(window_)) {
      recordSdlError("SDL_GetWindowSurface");
      close();
      return false;
    }
    watchXWindow(window_);
    gSdl.SDL_StartTextInput();
    keys_.clear();
    closed_ = false;
    // Nothing is shown before the first page: a black frame first would only delay it.
    hasPage_ = false;
    return true;
  }

  void close() override {
    if (window_) gSdl.SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (gVideoRunning) {
      gSdl.SDL_StopTextInput();
      gSdl.SDL_PumpEvents();  // lets the window system take the window off the screen now
    }
  }

  void present(const PageBytes& page) override {
    if (!window_) return;
    std::array<bool, kPageHeight> changed;
    for (int y = 0; y < kPageHeight; ++y)
      changed[y] = !hasPage_ || std::memcmp(pageRow(page, y), pageRow(shown_, y), kPageWidth / 8) != 0;
    shown_ = page;
    hasPage_ = true;
    draw(changed);
  }

  DriverKey pollKey() override {
    drainEvents();
    if (noteUntil_ && Clock::now() >= *noteUntil_) {
      noteUntil_.reset();
      if (window_) gSdl.SDL_SetWindowTitle(window_, title_.c_str());
    }
    if (window_ && gXWindowGone) closed_ = true;  // destroyed by another client: as good as closed
    if (!keys_.empty()) {
      if (noteShown_) showNote("");  // seen: the title names the antenna again
      DriverKey key{KeyStatus::key, std::move(keys_.front())};
      keys_.pop_front();
      return key;
    }
    if (closed_) return {KeyStatus::quit, {}};
    return {};
  }

  void setTitle(std::string_view title) override {
    title_ = utf8WithReplacements(title);
    if (window_ && !noteUntil_ && !noteShown_) gSdl.SDL_SetWindowTitle(window_, title_.c_str());
  }

  // The note stands in the title, as a saved picture's name does, but until a key or the next note.
  void showNote(std::string_view note) override {
    if (!window_ || (note.empty() && !noteShown_)) return;
    noteShown_ = !note.empty();
    noteUntil_.reset();
    const std::string shown = noteShown_ ? utf8WithReplacements("lobeview - " + std::string(note)) : title_;
    gSdl.SDL_SetWindowTitle(window_, shown.c_str());
  }

  // The viewer calls this right after a pollKey that found nothing, without a time limit: an idle viewer sleeps in
  // the window system's connection and does not wake until an event comes.
  void setWakeDescriptor(int fd) override { wakeFd_ = fd; }

  void waitForInput(int maxMilliseconds) override {
    if (!keys_.empty() || closed_ || !window_ || gXWindowGone) return;
    if (noteUntil_) {  // the title's note is taken away on time
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*noteUntil_ - Clock::now()).count();
      const int untilNoteEnds = int(std::clamp<long long>(left, 0, 60000)) + 1;
      maxMilliseconds = maxMilliseconds < 0 ? untilNoteEnds : std::min(maxMilliseconds, untilNoteEnds);
    }
    wakeRelay_.arm(std::exchange(wakeFd_, -1));
    SDL_Event event;
    const int got =
        maxMilliseconds < 0 ? gSdl.SDL_WaitEvent(&event) : gSdl.SDL_WaitEventTimeout(&event, maxMilliseconds);
    if (got == 1) {
      handle(event);
      drainEvents();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  // The window's first place and size on the first screen. Unless --scale set it, the size is the largest whole
  // scale whose window fits the screen's usable area (without its panels) with room for the window system's
  // frame, or on a screen too small for scale 1 the largest picture of its shape that fits. The window is
  // centred below the room for its title bar, which stays on the screen even when the window is larger.
  SDL_Rect firstPlace() const {
    const int scale = std::max(1, options_.scale);
    SDL_Rect usable{};
    if (gSdl.SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
      return {int(SDL_WINDOWPOS_UNDEFINED), int(SDL_WINDOWPOS_UNDEFINED), pictureWidth(scale), pictureHeight(scale)};
    PictureSize size{pictureWidth(scale), pictureHeight(scale)};
    if (!options_.scaleGiven) {
      const int roomWidth = usable.w - kFrameWidth, roomHeight = usable.h - kFrameHeight;
      const int fits = wholePictureScale(roomWidth, roomHeight);
      size = fits >= 1 ? PictureSize{pictureWidth(fits), pictureHeight(fits)}
                       : fittedPictureSize(roomWidth, roomHeight, false);
    }
    const int x = usable.x + std::max(0, (usable.w - size.width) / 2);
    const int y = usable.y + kFrameTop + std::max(0, (usable.h - kFrameHeight - size.height) / 2);
    return {x, y, size.width, size.height};
  }

  // Full screen on the window's screen, or back to the window as it was.
  // Without a window manager (a bare X server, a kiosk) the window itself is made borderless and as large as its
  // screen, and put back where it was.
  void toggleFullScreen() {
    if (coveringScreen_) {
      coveringScreen_ = false;
      gSdl.SDL_SetWindowBordered(window_, SDL_TRUE);
      gSdl.SDL_SetWindowSize(window_, placeBeforeFull_.w, placeBeforeFull_.h);
      gSdl.SDL_SetWindowPosition(window_, placeBeforeFull_.x, placeBeforeFull_.y);
    } else if (!windowManagerRunning(window_)) {
      SDL_Rect screen{};
      if (gSdl.SDL_GetDisplayBounds(std::max(0, gSdl.SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
      gSdl.SDL_GetWindowPosition(window_, &placeBeforeFull_.x, &placeBeforeFull_.y);
      gSdl.SDL_GetWindowSize(window_, &placeBeforeFull_.w, &placeBeforeFull_.h);
      coveringScreen_ = true;
      gSdl.SDL_SetWindowBordered(window_, SDL_FALSE);
      gSdl.SDL_SetWindowPosition(window_, screen.x, screen.y);
      gSdl.SDL_SetWindowSize(window_, screen.w, screen.h);
    } else {
      const Uint32 flags = gSdl.SDL_GetWindowFlags(window_);
      const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
      gSdl.SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    redrawAll();
  }

  // Says something in the title bar for a few seconds; the title comes back with the next key or wait after that.
  void noteInTitle(const std::string& note) {
    noteShown_ = false;
    gSdl.SDL_SetWindowTitle(window_, utf8WithReplacements(note).c_str());
    noteUntil_ = Clock::now() + kNoteTime;
  }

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
      case SDL_SYSWMEVENT:
        if (isXWindowDestroyed(event)) closed_ = gXWindowGone = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          redrawAll();
        }
        break;
      case SDL_TEXTINPUT:
        for (const char c : textInputToCp437(event.text.text)) keys_.emplace_back(1, c);
        break;
      case SDL_KEYDOWN: {
        // The driver's own keys: Print Screen and Ctrl+S save the picture, F11 and Alt+Enter switch full screen.
        const SDL_Keycode sym = event.key.keysym.sym;
        const Uint16 mod = event.key.keysym.mod;
        const bool ctrlOnly = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
        if (sym == SDLK_PRINTSCREEN || (sym == SDLK_s && ctrlOnly)) {
          if (event.key.repeat == 0) saveScreenshot();
          break;
        }
        if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0)) {
          if (event.key.repeat == 0) toggleFullScreen();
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

  // Saves the picture the window shows (what --picture-size at the window's size writes; at a whole scale what
  // --picture writes) as lobeview-YYYYMMDD-HHMMSS.png in the current directory, and says so in the title for a
  // moment. A second one within the same second gets "-2", "-3", ... rather than replacing the first; the file
  // appears whole or not at all.
  void saveScreenshot() {
    const std::vector<unsigned char> png = encodeSizedPicturePng(shown_, shownPicture_, options_.phosphor);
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
      switch (writeFileAtomically(path, contents, false, error, {}, Durability::whole)) {
        case WriteResult::written: {
          std::fprintf(stderr, "lobeview: saved %s\n", path.c_str());
          char* directory = getcwd(nullptr, 0);
          noteInTitle("lobeview - saved " + (directory ? std::string(directory) + "/" : std::string()) + path);
          std::free(directory);
          return;
        }
        case WriteResult::exists:
          continue;
        case WriteResult::notRegularFile:
        case WriteResult::failed:
          std::fprintf(stderr, "lobeview: cannot save the screenshot: %s\n",
                       error.empty() ? path.c_str() : error.c_str());
          return;
      }
    }
    std::fprintf(stderr, "lobeview: cannot save the screenshot: %s and 98 more exist already\n", name.c_str());
  }

  void redrawAll() {
    if (!hasPage_) return;
    std::array<bool, kPageHeight> all;
    all.fill(true);
    draw(all);
  }

  // The framebuffer takes the driver's pixels as they are when it is 32-bit XRGB or ARGB, as X11's is.
  static bool takesOurPixels(const SDL_Surface& surface) {
    const SDL_PixelFormat& f = *surface.format;
    return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu &&
           !SDL_MUSTLOCK(&surface);
  }

  // Draws the page rows marked changed and hands the window system the rows of the window they cover.
  void draw(const std::array<bool, kPageHeight>& changed) {
    SDL_Surface* surface = gSdl.SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!surface) return;
    if (surface != populated_) {
      populate(*surface);
      populated_ = surface;
    }
    // The one scaler's picture for the window's size; at a whole scale filling the window, drawn row by row here.
    const PictureSize picture = fittedPictureSize(surface->w, surface->h, options_.sharp);
    const int scale = wholePictureScale(picture.width, picture.height);
    const bool whole = scale >= 1 && picture == PictureSize{pictureWidth(scale), pictureHeight(scale)};
    if (whole && picture == PictureSize{surface->w, surface->h} && takesOurPixels(*surface)) {
      std::array<bool, kPageHeight> all;
      all.fill(true);
      drawAtScale(*surface, picture == shownPicture_ ? changed : all, scale);
    } else {
      drawScaled(*surface, picture);
    }
    shownPicture_ = picture;
  }

  // A new framebuffer is fresh shared memory, and its first drawing would take a page fault for every 4 KB of it
  // (1,470 at scale 2, about 6 ms before the first frame). The kernel is asked to fault its pages in for writing
  // in one call instead (Linux 5.14 and later; elsewhere the call fails and the faults come as before).
  static void populate(const SDL_Surface& surface) {
#ifdef MADV_POPULATE_WRITE
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || surface.h <= 0 || surface.pitch <= 0) return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto begin = reinterpret_cast<std::uintptr_t>(surface.pixels);
    const std::uintptr_t end = begin + std::uintptr_t(surface.pitch) * std::uintptr_t(surface.h);
    const std::uintptr_t first = begin & ~(page - 1);
    const std::uintptr_t last = (end + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
  }

  // The window at its own size: each picture row of a changed page row is written once, a page byte at a time
  // from the table of its 8 N pixels, and copied to the rows that repeat it; runs of changed rows go to the window
  // system as one rectangle each.
  void drawAtScale(SDL_Surface& surface, const std::array<bool, kPageHeight>& changed, int scale) {
    const std::size_t byteWidth = std::size_t(8 * scale);
    if (scaledOctets_.size() != 256 * byteWidth) {
      scaledOctets_.resize(256 * byteWidth);
      for (unsigned byte = 0; byte < 256; ++byte)
        for (std::size_t x = 0; x < byteWidth; ++x) scaledOctets_[byte * byteWidth + x] = octets_[byte][x / scale];
    }
    auto* pixels = static_cast<unsigned char*>(surface.pixels);
    const std::size_t rowBytes = std::size_t(pictureWidth(scale)) * 4;
    std::vector<SDL_Rect> rects;
    int y = 0;  // the picture row
    for (int pageY = 0; pageY < kPageHeight; ++pageY) {
      const int first = y;
      while (y < pictureHeight(scale) && pageRowOfPictureRow(y, scale) == pageY) ++y;
      if (!changed[pageY] || first == y) continue;
      auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(first) * std::size_t(surface.pitch));
      const std::uint8_t* row = pageRow(shown_, pageY);
      for (int b = 0; b < kPageWidth / 8; ++b)
        std::memcpy(out + std::size_t(b) * byteWidth, &scaledOctets_[row[b] * byteWidth], byteWidth * 4);
      for (int repeat = first + 1; repeat < y; ++repeat)
        std::memcpy(pixels + std::size_t(repeat) * std::size_t(surface.pitch), out, rowBytes);
      if (!rects.empty() && rects.back().y + rects.back().h == first)
        rects.back().h += y - first;
      else
        rects.push_back({0, first, pictureWidth(scale), y - first});
    }
    if (!rects.empty()) gSdl.SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
  }

  // Any other window size, or a picture in the middle of the window: the scaler's picture, its grey levels in
  // the phosphor's colour, centred on black.
  void drawScaled(SDL_Surface& surface, PictureSize picture) {
    const std::vector<std::uint8_t> grey = scalePage(shown_, picture);
    pixels_.resize(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) pixels_[i] = shades_[grey[i]];
    SDL_Surface* page = gSdl.SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), picture.width, picture.height, 32,
                                                                picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!page) return;
    SDL_Rect target{(surface.w - picture.width) / 2, (surface.h - picture.height) / 2, picture.width, picture.height};
    gSdl.SDL_FillRect(&surface, nullptr, 0);
    gSdl.SDL_UpperBlit(page, nullptr, &surface, &target);
    gSdl.SDL_FreeSurface(page);
    SDL_Rect whole{0, 0, surface.w, surface.h};
    gSdl.SDL_UpdateWindowSurfaceRects(window_, &whole, 1);
  }

  WindowOptions options_;
  Rgb colour_;
  std::array<std::array<std::uint32_t, 8>, 256> octets_{};
  SDL_Window* window_ = nullptr;
  std::vector<std::uint32_t> scaledOctets_;  // the 8 N pixels of each page byte at the window's scale
  std::array<std::uint32_t, 256> shades_{};  // the colour of every grey level
  std::vector<std::uint32_t> pixels_;        // the scaled picture, for a window of another size
  PictureSize shownPicture_;                 // the size of the picture the window shows
  std::string title_;                        // the viewer's title, shown again after a note
  bool noteShown_ = false;                   // the title shows showNote's note
  bool coveringScreen_ = false;              // made full screen by the driver itself (no window manager)
  SDL_Rect placeBeforeFull_{};
  std::optional<Clock::time_point> noteUntil_;
  const SDL_Surface* populated_ = nullptr;  // the framebuffer whose pages were faulted in
  PageBytes shown_{};                       // the page last presented: what a redraw and Print Screen show
  bool hasPage_ = false;
  std::deque<std::string> keys_;
  bool closed_ = false;
  int wakeFd_ = -1;  // a watched file changed (setWakeDescriptor)
  // SDL's wait takes no descriptor of ours: the relay's thread puts an event into it when wakeFd_ is readable.
  WakeRelay wakeRelay_{[] {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    gSdl.SDL_PushEvent(&wake);
  }};
};

}  // namespace

bool windowDisplayAvailable() { return startVideo(); }

std::string lastWindowError() { return gLastError; }

std::unique_ptr<PlotDriver> makeWindowDriver(const WindowOptions& options) {
  return std::make_unique<WindowDriver>(options);
}

}  // namespace lobeview
