// The window driver's keys, through SDL's own event queue: SDL's offscreen video driver gives a real window and
// renderer without a display, and events pushed into the queue reach the driver as a window system's would.
#include "pldriver/window_driver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/code_page_437.h"
#include "pldriver/picture.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

std::string ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

class WindowDriverKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's video starts once and keeps its driver for the whole test program.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // At --scale 2 whatever the dummy screen's size, so that the window shows the whole-scale picture.
    WindowOptions options;
    options.scaleGiven = true;
    driver = makeWindowDriver(options);
    if (!driver->open("lobeview - test")) GTEST_SKIP() << "SDL offscreen video not available: " << lastWindowError();
    drain();
  }
  void TearDown() override {
    if (driver) driver->close();
  }

  // Whatever the window system sent on its own (shown, exposed) is not a key.
  void drain() {
    for (int i = 0; i < 100 && driver->pollKey().status == KeyStatus::key;) ++i;
  }

  static void keyDown(SDL_Keycode key, Uint16 modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void textInput(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::vector<std::string> keys() {
    std::vector<std::string> got;
    for (DriverKey key = driver->pollKey(); key.status == KeyStatus::key; key = driver->pollKey())
      got.push_back(key.key);
    return got;
  }

  std::unique_ptr<PlotDriver> driver;
};

// (F11 is the window's own: full screen.)
TEST_F(WindowDriverKeys, KeysThatTypeNoCharacterGiveTheirCodes) {
  struct Case {
    SDL_Keycode key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {SDLK_RETURN, "\r"},      {SDLK_KP_ENTER, "\r"},  {SDLK_ESCAPE, "\x1b"},  {SDLK_BACKSPACE, "\b"},
      {SDLK_TAB, "\t"},         {SDLK_F1, ext(59)},     {SDLK_F2, ext(60)},     {SDLK_F10, ext(68)},
      {SDLK_F12, ext(134)},     {SDLK_HOME, ext(71)},   {SDLK_UP, ext(72)},     {SDLK_PAGEUP, ext(73)},
      {SDLK_LEFT, ext(75)},     {SDLK_RIGHT, ext(77)},  {SDLK_END, ext(79)},    {SDLK_DOWN, ext(80)},
      {SDLK_PAGEDOWN, ext(81)}, {SDLK_INSERT, ext(82)}, {SDLK_DELETE, ext(83)},
  };
  for (const Case& c : cases) {
    keyDown(c.key);
    EXPECT_EQ(keys(), std::vector<std::string>{c.expected}) << SDL_GetKeyName(c.key);
  }
}

TEST_F(WindowDriverKeys, PrintableKeysComeOnceFromTheTypedText) {
  // A window system sends a key press and the text it types; only the text counts.
  keyDown(SDLK_p);
  textInput("P");
  keyDown(SDLK_SPACE);
  textInput(" ");
  keyDown(SDLK_a);
  textInput("a");
  EXPECT_EQ(keys(), (std::vector<std::string>{"P", " ", "a"}));

  textInput("\xc3\x84\xc2\xb0\xe2\x82\xac!");  // "Ä°€!": the euro sign has no code and is dropped
  EXPECT_EQ(keys(), (std::vector<std::string>{"\x8e", "\xf8", "!"}));
}

TEST_F(WindowDriverKeys, KeypadIsACursorPadOnlyWithNumLockOff) {
  keyDown(SDLK_KP_8);
  keyDown(SDLK_KP_3);
  EXPECT_EQ(keys(), (std::vector<std::string>{ext(72), ext(81)}));
  keyDown(SDLK_KP_8, KMOD_NUM);  // types "8" through the text stream instead
  EXPECT_TRUE(keys().empty());
}

TEST_F(WindowDriverKeys, ClosingTheWindowQuitsAfterTheKeysTypedBeforeIt) {
  textInput("x");
  pushQuit();
  DriverKey first = driver->pollKey();
  EXPECT_EQ(first.status, KeyStatus::key);
  EXPECT_EQ(first.key, "x");
  EXPECT_EQ(driver->pollKey().status, KeyStatus::quit);
  EXPECT_EQ(driver->pollKey().status, KeyStatus::quit);  // and stays closed
}

TEST_F(WindowDriverKeys, WaitingReturnsWithThePendingKey) {
  EXPECT_EQ(driver->pollKey().status, KeyStatus::none);
  driver->waitForInput(1);  // nothing pending: returns after its short wait
  keyDown(SDLK_ESCAPE);
  driver->waitForInput(10000);  // a key is pending: returns at once
  EXPECT_EQ(keys(), std::vector<std::string>{"\x1b"});
}

TEST_F(WindowDriverKeys, PresentingAPageKeepsTheDriverUsable) {
  PageBytes page{};
  page[0] = 0x80;
  driver->present(page);
  driver->close();
  driver->close();  // closing twice is harmless
  EXPECT_TRUE(driver->open("lobeview - again"));
}

// Print Screen is the driver's: no key for the viewer, and the picture of the page last presented in the current
// directory. A name already taken (another picture in the same second) is never overwritten: "-2" is added.
TEST_F(WindowDriverKeys, PrintScreenSavesThePictureBesideTakenNamesAndIsNoKey) {
  testing::ScratchWorkingDirectory here;
  PageBytes page{};
  page[0] = 0xa0;
  page[8192 + 89] = 0x01;
  driver->present(page);
  // Every name of the next minute is taken, so the picture saved within it must go beside one.
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t < now + 60; ++t) testing::writeFile(screenshotFileName(t), "taken");

  keyDown(SDLK_PRINTSCREEN);
  EXPECT_TRUE(keys().empty());
  std::vector<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(here.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find("-2.png") != std::string::npos) {
      saved.push_back(name);
    } else {
      EXPECT_EQ(testing::readFileBytes(name), "taken") << name;
    }
  }
  ASSERT_EQ(saved.size(), 1u);
  const std::vector<unsigned char> expected = encodePicturePng(page, WindowOptions{});
  EXPECT_EQ(testing::readFileBytes(saved[0]), std::string(expected.begin(), expected.end()));

  // Ctrl+S does the same, beside the name taken now; F11, Alt+Enter and Ctrl+S are no keys either, and Alt+Enter
  // is no Enter.
  keyDown(SDLK_s, KMOD_LCTRL);
  keyDown(SDLK_F11);
  keyDown(SDLK_RETURN, KMOD_LALT);
  keyDown(SDLK_F11);
  keyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(keys().empty());
  // The second picture goes beside the first (-3) or, when the clock has passed into the next second, beside that
  // second's taken name (-2): either way a second file that is not a taken one.
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(here.path()))
    pictures += testing::readFileBytes(entry.path().filename().string()) != "taken";
  EXPECT_EQ(pictures, 2);
  keyDown(SDLK_RETURN);
  EXPECT_EQ(keys(), std::vector<std::string>{"\r"});
}

TEST(Cp437Text, EveryPrintableCodeTypesBackAsItself) {
  for (int code = 1; code < 256; ++code) {
    const std::string typed = textInputToCp437(cp437ToUtf8(static_cast<unsigned char>(code)));
    if (code < 32 || code == 127) {
      // The glyphs of control codes must not turn into Enter, Esc or Backspace.
      EXPECT_TRUE(typed.empty()) << code;
    } else {
      EXPECT_EQ(typed, std::string(1, static_cast<char>(code))) << code;
    }
  }
  EXPECT_EQ(textInputToCp437("a\xff\xc3"
                             "b\xe4\xb8\xad"),
            "ab");  // broken and foreign characters are dropped
}

}  // namespace
}  // namespace lobeview
