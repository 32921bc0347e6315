#include "support/test_support.h"

namespace lobeview::testing {

std::string sourcePath(std::string_view relative) {
  return std::string(LOBEVIEW_SOURCE_DIR) + "/" + std::string(relative);
}

}  // namespace lobeview::testing
