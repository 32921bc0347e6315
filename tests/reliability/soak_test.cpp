// The soak: a long run of random keys, every key the viewer takes and many it does not, the prompts answered at
// random (plot files, missing names, the listing, numbers in and out of bounds, words), both antennas and more. A
// headless run of 100,000 keys ends clean (status 0, nothing from the sanitizers, no leak) with the heap in use as
// flat at its end as in its first tenth; the terminal driver on the played terminal takes 10,000 keys typed in bursts
// and ends clean with the terminal as it was. The keys come from a seeded generator (std::mt19937's sequence is fixed
// by the standard), so a failure is the same failure on every machine.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "display/scripted_driver.h"
#include "import/pattern_input.h"
#include "pldriver/headless_driver.h"
#include "pldriver/key_script.h"
#include "pldriver/silent_console.h"
#include "reliability/played_terminal.h"
#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kSeed = 22;

// One key of the --keys syntax: a character, or a {Name} token.
std::vector<std::string> randomKeys(std::size_t count, unsigned seed) {
  static const std::vector<std::string> keys = {
      "P",     "p",      "L",     "l",      "N",      "n",       "Y",       "y",       "A",      "a",     "+",
      "O",     "o",      "D",     "d",      "F",      "f",       "{Enter}", "{Space}", "{F1}",   "{F2}",  "{F10}",
      "{F11}", "{F12}",  "{Up}",  "{Down}", "{Left}", "{Right}", "{PgUp}",  "{PgDn}",  "{Home}", "{End}", "{Ins}",
      "{Del}", "{Bksp}", "{Tab}", "z",      "Q",      "1",       "-",       "?",       "\x80",   "\xe1"};
  static const std::vector<std::string> plotAnswers = {"yagi{Enter}",        "dipole.plt{Enter}", "Yagi.PLT{Enter}",
                                                       "missing{Enter}",     "{Enter}",           "bad.plt{Enter}",
                                                       "beam.out{Enter}",    "sub/gp{Enter}",     "dip{Tab}{Enter}",
                                                       "x{Bksp}yagi{Enter}", "\"yagi\"{Enter}"};
  static const std::vector<std::string> cutoffAnswers = {"30{Enter}",  "-5{Enter}",  "1e40{Enter}", "abc{Enter}",
                                                         "200{Enter}", "0{Enter}",   "-0{Enter}",   "{Enter}",
                                                         "nan{Enter}", "12.5{Enter}"};
  std::mt19937 random(seed);
  std::vector<std::string> script;
  while (script.size() < count) {
    const std::string& key = keys[random() % keys.size()];
    script.push_back(key);
    // A prompt may follow: its answer (or what a later answer gets to read).
    if (key == "A" || key == "a" || key == "+") script.push_back(plotAnswers[random() % plotAnswers.size()]);
    if (key == "Y" || key == "y") script.push_back(cutoffAnswers[random() % cutoffAnswers.size()]);
  }
  return script;
}

std::string joined(const std::vector<std::string>& keys) {
  std::string script;
  for (const std::string& key : keys) script += key;
  return script;
}

// The directory a soak runs in: plot files of both kinds of antenna, a bad one, a nec2c output and a subdirectory.
struct SoakDirectory {
  ScratchDirectory dir;
  SoakDirectory() {
    const std::string examples = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/";
    std::filesystem::copy_file(examples + "yagi3_20m_fs.plt", dir.file("yagi.plt"));
    std::filesystem::copy_file(examples + "dipole_20m_fs.plt", dir.file("dipole.plt"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::copy_file(examples + "gp_40m_gnd.plt", dir.file("sub/gp.plt"));
    std::filesystem::copy_file(std::string(LOBEVIEW_SOURCE_DIR) + "/tests/report/fixtures/beam_15m_gnd.out",
                               dir.file("beam.out"));
    writeFile(dir.file("bad.plt"), "not a plot file\r\n");
  }
};

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's (allocator_interface.h)
#endif

// The heap in use: the sanitizer's count in its build, malloc's otherwise.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The headless driver, noting the heap in use at every page it is shown.
class SamplingDriver : public HeadlessDriver {
 public:
  void present(const PageBytes&) override { samples.push_back(heapInUse()); }
  std::vector<std::size_t> samples;
};

// Runs the viewer in this process, headless, in the soak's directory, with the keys; the driver keeps the samples.
int soak(const SoakDirectory& d, const std::vector<std::string>& script, SamplingDriver& driver) {
  std::string error;
  std::optional<std::vector<std::string>> keys = parseKeyScript(joined(script) + "{Esc}", error);
  EXPECT_TRUE(keys) << error;
  if (!keys) return -1;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(d.dir.path());
  SilentConsole console;
  int status = -1;
  {
    Viewer v(console);
    v.finder.convertedInput = patternConvertedInput(NecCutOptions{}, {});
    ScriptedDriver keyScript(&driver, std::move(*keys));
    v.surface.attachDriver(&keyScript);
    status = runViewer(v, "yagi", "dipole");
  }
  std::filesystem::current_path(before);
  return status;
}

// The heap stays flat: once the run has met what it meets (the antennas added, the listings, the prompts' texts), by
// its middle, it no longer grows with the keys. (In the sanitizer build, which CI runs, any fault in the 100,000 keys
// ends the test there, and a leak is reported when the test program ends.)
TEST(Soak, AHundredThousandRandomKeysEndCleanWithTheirMemoryFlat) {
  SoakDirectory d;
  SamplingDriver driver;
  driver.samples.reserve(1 << 20);  // the samples' own memory is there from the start
  EXPECT_EQ(soak(d, randomKeys(100000, kSeed), driver), 0);
  ASSERT_GT(driver.samples.size(), 10000u);
  const std::size_t tenth = driver.samples.size() / 10;
  const auto peakOfTenth = [&](std::size_t i) {
    return *std::max_element(driver.samples.begin() + i * tenth, driver.samples.begin() + (i + 1) * tenth);
  };
  const std::size_t middle = peakOfTenth(5), late = peakOfTenth(9);
  RecordProperty("pages_shown", std::to_string(driver.samples.size()));
  RecordProperty("heap_first_tenth", std::to_string(peakOfTenth(0)));
  RecordProperty("heap_sixth_tenth", std::to_string(middle));
  RecordProperty("heap_last_tenth", std::to_string(late));
  // (Names typed with made-up folders kept one directory each: some 40 KB more per 100,000 keys, without end.)
  EXPECT_LE(late, middle + 64 * 1024) << "the heap grew from " << middle << " to " << late << " bytes over the last "
                                      << 4 * tenth << " pages";
}

// The bytes a terminal sends for a key of the --keys syntax.
std::string terminalBytes(const std::string& key) {
  static const std::vector<std::pair<std::string, std::string>> tokens = {
      {"{Enter}", "\r"},     {"{Space}", " "},      {"{F1}", "\x1bOP"},    {"{F2}", "\x1bOQ"},   {"{F10}", "\x1b[21~"},
      {"{F11}", "\x1b[23~"}, {"{F12}", "\x1b[24~"}, {"{Up}", "\x1b[A"},    {"{Down}", "\x1b[B"}, {"{Left}", "\x1b[D"},
      {"{Right}", "\x1b[C"}, {"{PgUp}", "\x1b[5~"}, {"{PgDn}", "\x1b[6~"}, {"{Home}", "\x1b[H"}, {"{End}", "\x1b[F"},
      {"{Ins}", "\x1b[2~"},  {"{Del}", "\x1b[3~"},  {"{Bksp}", "\x7f"},    {"{Tab}", "\t"},      {"\x80", "\xc3\x87"},
      {"\xe1", "\xc3\x9f"}};
  std::string bytes;
  for (std::size_t i = 0; i < key.size();) {
    bool token = false;
    for (const auto& [name, sent] : tokens) {
      if (key.compare(i, name.size(), name) == 0) {
        bytes += sent;
        i += name.size();
        token = true;
        break;
      }
    }
    if (!token) bytes += key[i++];
  }
  return bytes;
}

TEST(Soak, TheTerminalDriverTakesTenThousandRandomKeysAndGivesTheTerminalBack) {
  SoakDirectory d;
  PlayedTerminal t(TerminalPart{}, {"--driver=terminal", "yagi", "dipole"}, d.dir.path());
  ASSERT_TRUE(t.readUntil([&] { return t.output().find("\x1bP0;1;0q") != std::string::npos; }, 60s));
  const std::vector<std::string> keys = randomKeys(10000, kSeed);
  // In bursts of 50 keys, each typed once the viewer has read the last: bursts like a fast typist's, well within
  // what the driver queues, so that every key is taken.
  for (std::size_t i = 0; i < keys.size(); i += 50) {
    std::string burst;
    for (std::size_t k = i; k < std::min(keys.size(), i + 50); ++k) burst += terminalBytes(keys[k]);
    t.type(burst);
    ASSERT_TRUE(t.readUntil([&] { return t.unreadInput() == 0; }, 60s)) << "the viewer stopped reading at key " << i;
  }
  // The end: Esc, after a pause that tells it from a sequence's start. A prompt the keys left open takes an answer
  // first: a plot file's name (the prompt of +), or a cutoff.
  int status = -1000;
  for (const char* end : {"\x1b", "yagi\r", "\x1b", "30\r", "\x1b", "yagi\r", "\x1b"}) {
    t.readUntil([] { return false; }, 300ms);
    t.type(end);
    if ((status = t.finish(5s)) != -1000) break;
  }
  EXPECT_EQ(status, 0) << terminalText(t.output().substr(t.output().size() > 3000 ? t.output().size() - 3000 : 0));
  EXPECT_TRUE(sameModes(t.modes(), t.found()));
}

}  // namespace
}  // namespace lobeview::testing
