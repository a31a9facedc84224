#pragma once
// How the capture loop tells a new frame from the last one it kept: a
// sampled colour comparison of three bands (top, middle, bottom) and a hash
// of the bottom strip, both reading every 4th pixel only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/screen.h"
#include "recording/scroll_frame.h"

namespace qv::recording {

uint64_t bottom_strip_hash(const ScrollFrame& frame);

// The share of similar samples; nothing when no sample could be compared.
std::optional<float> similarity_share(const ScrollFrame& previous, const ScrollFrame& current);

// Whether `current` adds nothing to the last kept frame.
bool is_duplicate_frame(const ScrollFrame* last_kept, uint64_t last_hash, uint32_t kept, const ScrollFrame& current);

// The part of a region (relative to a source image of width × height) that
// lies on it: the intersection of the two rectangles.
Result<platform::ScreenRect> scroll_crop_rect(uint32_t width, uint32_t height, int32_t x, int32_t y, uint32_t w,
                                              uint32_t h,
                                              std::string_view empty_text = "Invalid crop region while capturing scroll frame");

}  // namespace qv::recording
