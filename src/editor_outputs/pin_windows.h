#pragma once
// Pin windows: small frameless windows that float above everything and show
// one image each. At most five are open; pinning a sixth replaces the oldest.
// The registry (PinState) is locked only for its own updates, never while a
// window is built, destroyed or waited for.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/state/pin_state.h"
#include "base/result.h"
#include "shell/app.h"

namespace qv::editor_outputs {

inline constexpr std::size_t kMaxPins = 5;
inline constexpr double kPinMaxWidth = 800;
inline constexpr double kPinMinWidth = 150;
inline constexpr double kPinMinHeight = 120;
inline constexpr std::chrono::milliseconds kPinSlotPoll{50};
inline constexpr int kPinSlotPolls = 20;

struct PinRequest {
  std::string image_base64;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct PinHooks {
  // How the task waits between looks at a slot whose window is going away.
  std::function<void(std::chrono::milliseconds)> sleep;
  // Runs between the two critical sections (tests interleave a racing call).
  std::function<void()> between_locks;
};

// The initial inner size of a pin for an image of that size.
shell::LogicalSize pin_window_size(uint32_t width, uint32_t height);

// The window of a pin: page, size, position and floating behaviour.
shell::WindowOptions pin_window_options(const std::string& label, shell::LogicalSize size, double offset,
                                        bool transparent);

Result<std::string> show_pin_window(shell::App& app, app::PinState& pins, PinRequest request,
                                    const PinHooks& hooks = {});
// Null when the label has no pin (or the registry is poisoned).
std::optional<app::PinData> get_pin_data(app::PinState& pins, const std::string& label);
Status close_pin_window(shell::App& app, app::PinState& pins, const std::string& label);

}  // namespace qv::editor_outputs
