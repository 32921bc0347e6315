// Ends a wait that cannot take a descriptor of its own (SDL's event wait) when a descriptor becomes readable: a
// thread polls the descriptor and, once it is readable, calls wake (which puts an event into the wait), then rests
// until the next wait arms it again. A readable descriptor thus ends at most one wait per arming, and a wait armed
// without a descriptor (a prompt's) is not ended by it over and over. The thread makes no wake-ups of its own.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lobeview {

class WakeRelay {
 public:
  // wake is called on the relay's thread; it must be safe to call from there (SDL_PushEvent is).
  explicit WakeRelay(std::function<void()> wake);
  ~WakeRelay();
  WakeRelay(const WakeRelay&) = delete;
  WakeRelay& operator=(const WakeRelay&) = delete;

  // Before each wait: the descriptor whose readiness is to end it, -1 for none. The thread starts on the first
  // descriptor given.
  void arm(int fd);

 private:
  void run();

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable armed_;
  int fd_ = -1;
  bool watching_ = false;  // armed and not yet fired
  bool stopping_ = false;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace lobeview
