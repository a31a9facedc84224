#pragma once
// Distinct types for logical (device-independent) and physical (device) pixels,
// so the two spaces cannot be mixed by accident.
#include <cstdint>

namespace qv::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct LogicalPosition {
  double x = 0;
  double y = 0;
};
struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace qv::shell
