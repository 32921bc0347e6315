// The host calls are JavaScript functions in the module. The two that wait (for a key, for a typed line) return
// promises: under Asyncify the WebAssembly stack is put aside while they wait, so the viewer's loops and prompts
// run as they are written and the browser stays responsive.
#include "web/page_front_end.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "base/code_page_437.h"
#include "web/browser_keys.h"

// clang-format off
EM_JS(int, hostOpenGraphics, (const char* title), {
  return Module.lobeviewHost.openGraphics(UTF8ToString(title)) ? 1 : 0;
});
EM_JS(void, hostCloseGraphics, (), { Module.lobeviewHost.closeGraphics(); });
EM_JS(void, hostPresent, (const unsigned char* page, int size), {
  Module.lobeviewHost.present(HEAPU8.subarray(page, page + size));
});
// The key's name as UTF-8 in buffer; its length, or -1 when the run is to end.
EM_JS(int, hostPollKey, (char* buffer, int capacity), {
  const name = Module.lobeviewHost.pollKey();
  if (name === null) return -1;
  return stringToUTF8(name, buffer, capacity);
});
EM_ASYNC_JS(void, hostWait, (int milliseconds), { await Module.lobeviewHost.wait(milliseconds); });
EM_JS(void, hostWrite, (const char* utf8, int length), {
  Module.lobeviewHost.write(UTF8ToString(utf8, length));
});
EM_JS(void, hostLineEnd, (), { Module.lobeviewHost.lineEnd(); });
EM_JS(void, hostClearScreen, (), { Module.lobeviewHost.clearScreen(); });
EM_JS(void, hostSetBright, (int bright), { Module.lobeviewHost.setBright(bright !== 0); });
// The typed line as UTF-8 in buffer (cut to fit); its length, or -1 at the end of the input.
EM_ASYNC_JS(int, hostReadLine, (char* buffer, int capacity), {
  const line = await Module.lobeviewHost.readLine();
  if (line === null) return -1;
  return stringToUTF8(line, buffer, capacity);
});
EM_JS(void, hostReadingAnswer, (int reading), { Module.lobeviewHost.readingAnswer(reading !== 0); });
// clang-format on

namespace lobeview {

namespace {

class PageDriver : public PlotDriver {
 public:
  bool open(std::string_view title) override { return hostOpenGraphics(std::string(title).c_str()) != 0; }
  void close() override { hostCloseGraphics(); }
  void present(const PageBytes& page) override { hostPresent(page.data(), int(page.size())); }

  DriverKey pollKey() override {
    // Keys the viewer does not know (Shift, a character outside code page 437) are passed over here.
    for (;;) {
      char name[64];
      const int length = hostPollKey(name, int(sizeof name));
      if (length < 0) return {KeyStatus::quit, {}};
      if (length == 0) return {};
      std::string key = keyForBrowserKey(std::string_view(name, std::size_t(length)));
      if (!key.empty()) return {KeyStatus::key, std::move(key)};
    }
  }

  // The prompt's answer is typed in the page's line field, as the text screen's are; the field hands it on as keys.
  void readingAnswer(bool reading) override { hostReadingAnswer(reading ? 1 : 0); }

  // The page's wait is bounded: it hands the browser back its event loop every 10 ms at most.
  void waitForInput(int maxMilliseconds) override { hostWait(maxMilliseconds < 0 ? 10 : maxMilliseconds); }
};

// The longest answer line kept, as on a terminal: PATH_MAX, and room for it in UTF-8.
constexpr int kLineBytes = 4 * 4097 + 1;

class PageConsole : public TextConsole {
 public:
  void write(std::string_view cp437) override {
    std::string utf8;
    for (const char c : cp437) utf8 += cp437ToUtf8(static_cast<unsigned char>(c));
    hostWrite(utf8.data(), int(utf8.size()));
  }
  void lineEnd() override { hostLineEnd(); }
  void clearScreen() override { hostClearScreen(); }
  void setBright(bool bright) override { hostSetBright(bright ? 1 : 0); }

  std::optional<std::string> readLine() override {
    std::vector<char> buffer(kLineBytes);
    const int length = hostReadLine(buffer.data(), kLineBytes);
    if (length < 0) return std::nullopt;
    return std::string(buffer.data(), std::size_t(length));
  }
};

}  // namespace

std::unique_ptr<PlotDriver> makePageDriver() { return std::make_unique<PageDriver>(); }
std::unique_ptr<TextConsole> makePageConsole() { return std::make_unique<PageConsole>(); }

}  // namespace lobeview
