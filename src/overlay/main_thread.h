#pragma once
// Window work of the overlays, done on the main thread that owns every window:
// the blocking round trip from other threads, the overlay label set, and the
// closing, leftover and failure-restore operations of the start-ups.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "shell/app.h"

namespace qv::overlay {

// Posts the step to the event loop and blocks until it answers. Refused on the
// main thread itself, which alone could run the step.
template <class T>
Result<T> run_on_main_thread_and_wait(shell::App& app, std::function<Result<T>()> step) {
  if (app.is_main_thread()) return Err{std::string("run_on_main_thread_and_wait called on the main thread")};
  std::optional<Result<T>> answer;
  auto posted = app.run_on_main_thread([&] { answer.emplace(step()); });
  if (!posted.ok()) return Err{std::move(posted).error()};
  if (!answer) return Err{std::string(shell::kMainThreadGone)};
  return std::move(*answer);
}

Status run_on_main_thread_and_wait(shell::App& app, std::function<Status()> step);

// "region-overlay", then "region-overlay-0" … "region-overlay-7".
std::vector<std::string> overlay_window_labels();

// Main thread only.
Status close_window(shell::Window& window);
Status try_close_window_by_label(shell::App& app, const std::string& label);
void close_window_by_label(shell::App& app, const std::string& label);
// Destroy errors are not the caller's concern; when asked, they are collected
// as "label: error" for a support-trace line.
bool close_overlay_windows(shell::App& app, std::vector<std::string>* failures = nullptr);
bool any_overlay_window_open(shell::App& app);

// From a command task. The pauses between leftover checks go through the clock.
Status ensure_no_overlay_windows(shell::App& app, uint64_t generation, Clock& clock = system_clock());
void restore_after_overlay_failure(shell::App& app, uint64_t generation);

Result<bool> close_overlay_windows_on_main_thread(shell::App& app);
Result<bool> any_overlay_window_open_on_main_thread(shell::App& app);

}  // namespace qv::overlay
