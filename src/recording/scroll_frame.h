#pragma once
// One kept frame of a scrolling capture and the list the stitcher reads.

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::recording {

struct ScrollFrame {
  std::vector<uint8_t> rgba;  // width × height × 4 bytes, rows top to bottom
  uint64_t bottom_hash = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Handed to the stitch worker without copying a pixel; nobody changes it
// while it is shared.
using SharedScrollFrames = std::shared_ptr<const std::vector<ScrollFrame>>;

}  // namespace qv::recording
