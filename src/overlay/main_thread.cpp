/*
 * Helpers for overlay windows that must run on the main thread. The overlays are a fixed set of
 * nine labels, which close_overlay_windows and any_overlay_window_open walk through.
 * run_on_main_thread_and_wait and the *_on_main_thread forms carry the work to the main thread and
 * wait for its result. ensure_no_overlay_windows and restore_after_overlay_failure also take the
 * start-up lock and compare its counter with a generation, so they stop or leave things alone when
 * that start-up is cancelled or superseded.
 */
#include "overlay/main_thread.h"

#include "overlay/overlay_registries.h"

namespace qv::overlay {
namespace {

using namespace std::chrono_literals;

constexpr int kLeftoverAttempts = 20;
constexpr auto kLeftoverPause = 50ms;

struct Leftovers {
  bool closed = false;
  bool remaining = false;
};

}  // namespace

Status run_on_main_thread_and_wait(shell::App& app, std::function<Status()> step) {
  // The Status form wraps the step in the Result<bool> form and drops the true.
  auto r = run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> {
    auto s = step();
    if (!s.ok()) return Err{std::move(s).error()};
    return true;
  });
  if (!r.ok()) return Err{std::move(r).error()};
  return {};
}

std::vector<std::string> overlay_window_labels() {
  std::vector<std::string> labels{"region-overlay"};
  // "region-overlay" plus "region-overlay-0" through "region-overlay-7", nine labels in all.
  for (int i = 0; i < 8; ++i) labels.push_back("region-overlay-" + std::to_string(i));
  return labels;
}

Status close_window(shell::Window& window) { return window.destroy(); }

Status try_close_window_by_label(shell::App& app, const std::string& label) {
  auto window = app.get_window(label);
  if (!window) return {};
  return close_window(*window);
}

void close_window_by_label(shell::App& app, const std::string& label) { (void)try_close_window_by_label(app, label); }

bool close_overlay_windows(shell::App& app, std::vector<std::string>* failures) {
  remove_overlay_ready_listener(app);
  bool found = false;
  for (const auto& label : overlay_window_labels()) {
    if (!app.get_window(label)) continue;
    auto closed = try_close_window_by_label(app, label);
    if (!closed.ok() && failures) failures->push_back(label + ": " + closed.error());
    // found is set for every window that existed, even one whose close failed; failures may be
    // null.
    found = true;
  }
  return found;
}

bool any_overlay_window_open(shell::App& app) {
  for (const auto& label : overlay_window_labels())
    if (app.get_window(label)) return true;
  return false;
}

Status ensure_no_overlay_windows(shell::App& app, uint64_t generation, Clock& clock) {
  auto first = run_on_main_thread_and_wait<Leftovers>(app, [&]() -> Result<Leftovers> {
    auto startup = lock_overlay_startup();
    if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return Err{s.error()};
    Leftovers l;
    // Records whether any window was closed and whether any is still open after closing.
    l.closed = close_overlay_windows(app);
    l.remaining = any_overlay_window_open(app);
    return l;
  });
  if (!first.ok()) return Err{first.error()};
  // When nothing was open and nothing was closed, no waiting is needed.
  if (!first->closed && !first->remaining) return {};

  for (int attempt = 0; attempt < kLeftoverAttempts; ++attempt) {
    // The pause runs on the calling thread through clock, between main-thread checks: at most 20 ×
    // 50 ms, about one second.
    clock.sleep_for(kLeftoverPause);
    auto again = run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> {
      auto startup = lock_overlay_startup();
      if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return Err{s.error()};
      // false ends the loop; true means windows were still open and another close was tried.
      if (!any_overlay_window_open(app)) return false;
      close_overlay_windows(app);
      return true;
    });
    if (!again.ok()) return Err{again.error()};
    if (!*again) return {};
  }
  // A last check after all attempts fails only if windows remain, and a cancellation still takes
  // precedence.
  return run_on_main_thread_and_wait(app, [&]() -> Status {
    auto startup = lock_overlay_startup();
    if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return s;
    if (any_overlay_window_open(app))
      return Err{"Overlay windows still exist after " + std::to_string(kLeftoverAttempts) + " cleanup attempts"};
    return {};
  });
}

void restore_after_overlay_failure(shell::App& app, uint64_t generation) {
  (void)run_on_main_thread_and_wait(app, [&]() -> Status {
    {
      auto startup = lock_overlay_startup();
      // Only the start-up of this generation is undone; a newer one is left alone.
      if (*startup != generation) return {};
      // Bumping the counter means it no longer equals generation for any later step of that
      // start-up.
      ++*startup;
    }
    close_overlay_windows(app);
    clear_overlay_registries();
    // The main window is shown and focused again, and errors from both calls are ignored.
    if (auto main = app.get_window("main")) {
      (void)main->show();
      (void)main->set_focus();
    }
    return {};
  });
}

Result<bool> close_overlay_windows_on_main_thread(shell::App& app) {
  return run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> { return close_overlay_windows(app); });
}

Result<bool> any_overlay_window_open_on_main_thread(shell::App& app) {
  return run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> { return any_overlay_window_open(app); });
}

}  // namespace qv::overlay
