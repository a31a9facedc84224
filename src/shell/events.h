#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "shell/geometry.h"

namespace qv::shell {

// An event as pages and core listeners receive it. source is the label of the
// window whose page emitted it, or empty when the core emitted it.
struct Event {
  std::string name;
  Json payload;
  std::string source;
  bool from_core() const { return source.empty(); }
};

using ListenerId = uint64_t;
using EventHandler = std::function<void(const Event&)>;

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Resized, Moved, Focused };
  Kind kind;
  PhysicalSize size;          // Resized: new inner size
  PhysicalPosition position;  // Moved: new outer position
  bool focused = false;       // Focused
  // CloseRequested only: keeps the window open.
  std::function<void()> prevent_close;
};

struct RunEvent {
  enum class Kind { Ready, ExitRequested, Exit };
  Kind kind;
  // ExitRequested: the requested code, absent when the shell itself wants to
  // exit (the last window closed). Exit: the code the process ends with.
  std::optional<int32_t> code;
  // ExitRequested only: holds the exit; the loop keeps running.
  std::function<void()> prevent_exit;
};

// Exiting with this code restarts the application (on Linux the process
// re-executes itself).
inline constexpr int32_t kRestartExitCode = 2147483647;

}  // namespace qv::shell
