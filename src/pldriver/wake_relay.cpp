/*
 * A lazily started thread alternates between two sleeps, on a condition variable until armed and
 * in poll on the descriptor, with the mutex guarding the state that arm, run and the destructor
 * share.
 */
#include "pldriver/wake_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lobeview {

WakeRelay::WakeRelay(std::function<void()> wake) : wake_(std::move(wake)) {}

WakeRelay::~WakeRelay() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  armed_.notify_all();
  // The notify reaches only a thread resting unarmed; one blocked in poll needs this byte to
  // return.
  const char stop = 1;
  while (::write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void WakeRelay::arm(int fd) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    if (fd < 0) return;  // a thread polling the old descriptor fires once at most, then rests
    watching_ = true;
    if (!thread_.joinable()) {
      if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
      thread_ = std::thread([this] { run(); });
    }
  }
  armed_.notify_all();
}

void WakeRelay::run() {
  for (;;) {
    int fd = -1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      armed_.wait(lock, [this] { return stopping_ || (watching_ && fd_ >= 0); });
      if (stopping_) return;
      fd = fd_;
    }
    pollfd ready[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) continue;  // EINTR
    // Checked before the descriptor, so wake is not called when both are ready.
    if (ready[1].revents != 0) return;
    if (ready[0].revents == 0) continue;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // Cleared before wake_, or an arm made by the woken waiter could be undone.
      watching_ = false;
    }
    wake_();
  }
}

}  // namespace lobeview
