// A terminal played by the test: lobeview runs on a pseudo-terminal whose other end the test holds, and the test
// answers the viewer's questions about pictures as the terminal it plays would (sixel or kitty, with the sizes it
// chooses, INT_MAX included), types keys, sends signals, and reads everything the viewer writes. Every wait is
// bounded by a generous deadline; nothing depends on timing.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview::testing {

struct TerminalPart {
  bool sixel = true;                                // the device attributes say 4 (sixel)
  bool kitty = false;                               // kitty's graphics question is answered OK
  std::string textAreaAnswer = "\x1b[4;768;1024t";  // to CSI 14 t ("" for none)
  std::string cellAnswer = "\x1b[6;16;8t";          // to CSI 16 t
  std::string sixelSizeAnswer;                      // to CSI ? 2 ; 1 S ("" for none)
  bool answerDeviceAttributes = true;
  std::string statusAnswer = "\x1b[0n";  // to CSI 5 n (what comes before the status is sent before it)
  // After the device attributes, this is sent again once the viewer writes its next prompt or picture: an answer
  // that comes late (a second answer through tmux, a slow link).
  std::string lateAnswer;
  std::vector<std::string> environment;  // NAME=VALUE added to the child's
  // The viewer runs as a shell's job: in a process group of its own, the terminal's foreground group, below a
  // process of the same session that waits for it as a shell does. (A session leader's own group is orphaned, and
  // the kernel never stops an orphaned group on SIGTSTP.)
  bool asAJob = false;
};

class PlayedTerminal {
 public:
  PlayedTerminal(const TerminalPart& part, const std::vector<std::string>& args, const std::string& directory);
  ~PlayedTerminal();  // kills the child if it still runs
  PlayedTerminal(const PlayedTerminal&) = delete;
  PlayedTerminal& operator=(const PlayedTerminal&) = delete;

  pid_t pid() const { return viewer_; }  // the viewer's process
  // Reads what the viewer wrote (answering its questions) until done() or the deadline; false at the deadline.
  bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);
  // Until the output holds text at or after position from.
  bool readUntilShown(std::string_view text, std::size_t from, std::chrono::milliseconds deadline);
  // Types the bytes, reading the viewer's output meanwhile so that neither side blocks.
  void type(std::string_view bytes);
  const std::string& output() const { return output_; }
  std::size_t outputSize() const { return output_.size(); }
  // The end of the run: its exit status, -1 - signal when a signal ended it, or -1000 when it outlived the deadline.
  int finish(std::chrono::milliseconds deadline);
  // Waits until the child stops (SIGTSTP); false at the deadline.
  bool waitUntilStopped(std::chrono::milliseconds deadline);
  termios modes() const;                           // the terminal's modes now
  const termios& found() const { return found_; }  // as they were before the run
  int unreadInput() const;                         // bytes typed at the terminal that nobody read

 private:
  void answer();
  TerminalPart part_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;  // the child the test waits for: the viewer, or the shell of its job
  pid_t viewer_ = -1;
  int jobPipe_ = -1;  // from that shell: the viewer's process id, then 'S' for each stop
  termios found_{};
  std::string output_;
  std::size_t scanned_ = 0;
  bool lateSent_ = false;
  std::size_t attributesAnsweredAt_ = 0;
  bool ended_ = false;
};

// True when the terminal's modes are those it had: echo, line mode, signals, the control characters and the flags.
bool sameModes(const termios& a, const termios& b);

}  // namespace lobeview::testing
