// The file watch of the window and the terminal, over inotify: no wake-up while nothing changes.
#pragma once

#include <memory>

#include "display/file_watch.h"

namespace lobeview {

// Null when inotify cannot be had (the viewer then simply does not follow its files).
std::unique_ptr<FileWatch> makeInotifyFileWatch();

}  // namespace lobeview
