#pragma once
#include <atomic>

namespace qv::app {

// True: a close request on "main" hides it instead of closing it.
struct CloseToTrayState {
  std::atomic<bool> value{true};
};

}  // namespace qv::app
