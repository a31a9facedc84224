/*
 * Polls a helper child until it exits, fails, times out or the stop flag is set, and turns each
 * way out into a HelperOutcome. kill_and_decide kills and reaps the child and picks the category:
 * ReapFailed when reaping fails, none when the child had signalled ready, otherwise the fallback
 * the caller passes.
 */
#include "clipboard/wait_loop.h"

#include "clipboard/registry.h"

namespace qv::clipboard {
namespace {

using namespace std::chrono_literals;
constexpr auto kStep = 100ms;

HelperOutcome kill_and_decide(HelperChild& child, Clock& clock, Clock::Duration elapsed,
                              std::optional<Category> unless_ready) {
  const bool reaped = terminate_and_reap_child(child, clock);
  HelperOutcome out{elapsed, reaped, child.ready_seen(), std::nullopt};
  if (!reaped) out.category = Category::ReapFailed;
  else if (!out.ready_seen) out.category = unless_ready;
  return out;
}

}  // namespace

HelperOutcome await_helper_outcome(HelperChild& child, Clock::Instant wait_start, const std::atomic<bool>& stop,
                                   Clock& clock, const ProgressAnnounce& announce) {
  auto stopped = [&] {
    auto out = kill_and_decide(child, clock, clock.now() - wait_start, Category::Shutdown);
    // Under a stop, a failed reap is still reported as Shutdown, not ReapFailed.
    if (!out.reaped) out.category = Category::Shutdown;
    return out;
  };
  if (stop.load()) return stopped();
  bool announced = false;
  for (;;) {
    auto polled = child.poll();
    switch (polled.kind) {
      case PollResult::Kind::QueryError:
        return kill_and_decide(child, clock, clock.now() - wait_start, Category::NativeFailure);
      case PollResult::Kind::Failed:
        return kill_and_decide(child, clock, clock.now() - wait_start, polled.category);
      case PollResult::Kind::Exited: {
        auto elapsed = clock.now() - wait_start;
        // An exited child is only waited on, not killed; a failed wait is ReapFailed whatever
        // ready_seen says.
        if (!child.wait()) return HelperOutcome{elapsed, false, child.ready_seen(), Category::ReapFailed};
        return HelperOutcome{elapsed, true, child.ready_seen(),
                             child.ready_seen() ? std::nullopt : std::optional(Category::UnexpectedEof)};
      }
      case PollResult::Kind::Ready:
      case PollResult::Kind::Nothing: break;
    }
    const auto elapsed = clock.now() - wait_start;
    const auto whole_seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    // Truncated seconds: 14.9 s counts as 14 and does not announce, while 15.0 s does.
    if (!announced && whole_seconds > 14) {
      announced = true;
      if (announce) announce(elapsed);
    }
    // A pass that jumps straight past 30 s announces and then times out in that same pass.
    if (announced && whole_seconds > 29) return kill_and_decide(child, clock, elapsed, Category::TimedOut);
    clock.sleep_for(kStep);
    if (stop.load()) return stopped();
  }
}

}  // namespace qv::clipboard
