#pragma once
// The pin registry: pin window labels oldest first, and each pin's data. The
// pin windows and their commands fill it; the core only removes entries when a
// pin window is destroyed and empties it at exit.

#include <cstdint>
#include <map>

#include "base/poisonable_mutex.h"
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct PinData {
  std::string image_base64;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct PinState {
  PoisonableMutex mutex;  // poisoned by a holder that failed inside
  std::vector<std::string> order;
  std::map<std::string, PinData> pins;
};

// Removes the label's entry from the map (the order list is left alone).
inline std::optional<PinData> pin_state_remove(std::map<std::string, PinData>& pins, const std::string& label) {
  auto it = pins.find(label);
  if (it == pins.end()) return std::nullopt;
  PinData data = std::move(it->second);
  pins.erase(it);
  return data;
}

}  // namespace qv::app
