#include "pldriver/nec_deck_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lobeview {

namespace {

// A deck that takes nec2c longer than this (wall clock; its processor time is held to the same) is stopped: the
// decks people view take seconds, a sweep of hundreds of frequencies well under a minute.
constexpr int kLongestRunSeconds = 120;
// What nec2c may write: as much as the loader reads of any file, so that an output too large to show is never made.
constexpr rlim_t kLargestOutput = rlim_t(256) << 20;
// Of what nec2c says on its standard streams, the last this many bytes are kept for a message.
constexpr std::size_t kKeptMessage = 2048;

// The run in progress, for removeNecRunInProgress: plain static storage, complete before gRunNoted is set.
struct RunInProgress {
  char directory[256] = {};
  char deck[300] = {};
  char output[300] = {};
};
RunInProgress gRun;
volatile sig_atomic_t gRunNoted = 0;
volatile pid_t gChild = -1;

void removeFiles() {
  ::unlink(gRun.output);
  ::unlink(gRun.deck);
  ::rmdir(gRun.directory);
}

// Removes the files on every way out of runNecDeck.
struct RunFiles {
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (!gRunNoted) return;
    gRunNoted = 0;
    removeFiles();
  }
};

bool writeWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool readWhole(const char* path, std::string& text) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string lastLineOf(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t end = text.find_last_of('\n');
  return end == std::string::npos ? text : text.substr(end + 1);
}

}  // namespace

std::string findNec2c() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/nec2c";
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

NecDeckRun runNecDeck(std::string_view deckText) {
  NecDeckRun run;
  const std::string program = findNec2c();
  if (program.empty()) {
    run.why = "nec2c is not installed (Debian: apt-get install nec2c)";
    run.notInstalled = true;
    return run;
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lobeview-nec-XXXXXX";
  if (pattern.size() >= sizeof gRun.directory - 16) pattern = "/tmp/lobeview-nec-XXXXXX";
  std::vector<char> directory(pattern.begin(), pattern.end());
  directory.push_back('\0');
  if (::mkdtemp(directory.data()) == nullptr) {  // mode 0700
    run.why = std::string("nec2c could not be run: no private temporary directory: ") + std::strerror(errno);
    return run;
  }
  RunFiles files;
  gRunNoted = 0;
  std::strcpy(gRun.directory, directory.data());
  std::strcpy(gRun.deck, (std::string(directory.data()) + "/deck.nec").c_str());
  std::strcpy(gRun.output, (std::string(directory.data()) + "/deck.out").c_str());
  gRunNoted = 1;

  // The deck is copied: nec2c reads what was recognised, and the copy's name holds nothing of the user's.
  const int deckFd = ::open(gRun.deck, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool deckWritten = deckFd >= 0 && writeWhole(deckFd, deckText);
  if (deckFd >= 0) ::close(deckFd);
  const int outputFd = ::open(gRun.output, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (outputFd >= 0) ::close(outputFd);  // made here with mode 0600; nec2c writes it over
  if (!deckWritten || outputFd < 0) {
    run.why = std::string("nec2c could not be run: the temporary files could not be written: ") + std::strerror(errno);
    return run;
  }

  int messages[2];
  if (::pipe2(messages, O_CLOEXEC) != 0) {
    run.why = std::string("nec2c could not be run: ") + std::strerror(errno);
    return run;
  }
  // Everything the child needs is made before the fork: it makes only async-signal-safe calls.
  const std::vector<std::string> words = {program, "-i", gRun.deck, "-o", gRun.output};
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const char* const runDirectory = gRun.directory;

  const pid_t child = ::fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(messages[1], STDOUT_FILENO);
    ::dup2(messages[1], STDERR_FILENO);
    if (::chdir(runDirectory) != 0) ::_exit(127);
    const rlimit size{kLargestOutput, kLargestOutput};
    ::setrlimit(RLIMIT_FSIZE, &size);
    const rlimit cpu{rlim_t(kLongestRunSeconds), rlim_t(kLongestRunSeconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // The viewer ignores SIGXFSZ for its own writes; nec2c past the size bound is to stop, not write on in vain.
    ::signal(SIGXFSZ, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(messages[1]);
  if (child < 0) {
    ::close(messages[0]);
    run.why = std::string("nec2c could not be started: ") + std::strerror(errno);
    return run;
  }
  gChild = child;

  // Its messages are read as they come, until it closes its end; past the time bound it is stopped.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLongestRunSeconds);
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{messages[0], POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000000)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(messages[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
    if (said.size() > 2 * kKeptMessage) said.erase(0, said.size() - kKeptMessage);
  }
  ::close(messages[0]);
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  gChild = -1;

  if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
    run.why = "nec2c was stopped after " + std::to_string(kLongestRunSeconds) + " s";
    return run;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) {
    run.why = "nec2c was stopped: its output grew past " + std::to_string(kLargestOutput >> 20) + " MiB";
    return run;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty()) {
    run.why = "nec2c could not be started: " + program;
    return run;
  }
  std::string output;
  if (!readWhole(gRun.output, output) || output.empty()) {
    const std::string last = lastLineOf(said);
    run.why = "nec2c wrote no output" + (last.empty() ? std::string() : ": " + last);
    return run;
  }
  // A deck nec2c refused still has its output, which ends with nec2c's own message: the converter quotes it.
  run.output = std::move(output);
  return run;
}

void removeNecRunInProgress() {
  const pid_t child = gChild;
  if (child > 0) ::kill(child, SIGKILL);
  if (!gRunNoted) return;
  gRunNoted = 0;
  removeFiles();
}

}  // namespace lobeview
