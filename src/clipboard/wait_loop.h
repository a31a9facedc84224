#pragma once
// Watching one helper child: poll every 100 ms until it has exited or
// reported a failure, announce the wait once after 15 s, give up after 30 s,
// honour the stop flag; every way out that leaves it running kills it and
// tries to reap it within 2 s.

#include <atomic>
#include <functional>
#include <optional>

#include "clipboard/clipboard_context.h"

namespace qv::clipboard {

struct HelperOutcome {
  Clock::Duration duration{};
  bool reaped = false;
  bool ready_seen = false;
  std::optional<Category> category;  // none: success
};

// Called once when the wait has lasted 15 s, with the elapsed time.
using ProgressAnnounce = std::function<void(Clock::Duration elapsed)>;

HelperOutcome await_helper_outcome(HelperChild& child, Clock::Instant wait_start, const std::atomic<bool>& stop,
                                   Clock& clock, const ProgressAnnounce& announce);

}  // namespace qv::clipboard
