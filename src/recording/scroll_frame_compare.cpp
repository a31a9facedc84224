/*
 * Provides cheap frame comparisons for the scroll capture loop. One is a polynomial hash of the
 * bottom strip. Another is the share of similar colour samples over three horizontal bands, and a
 * duplicate test combines the two. The file also clamps a region to the source image. Both
 * sampling functions read every 4th column, and the band comparison also reads only every 2nd row.
 */
#include "recording/scroll_frame_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qv::recording {
namespace {

constexpr uint32_t kSampleStep = 4;
// Two samples are similar when their summed absolute R, G and B differences stay below this value.
constexpr int kSimilarSum = 30;
// Frames of equal size are duplicates when at least 95% of the compared samples are similar.
constexpr float kDuplicateShare = 0.95f;

}  // namespace

uint64_t bottom_strip_hash(const ScrollFrame& f) {
  // An empty frame hashes to 0.
  if (f.width == 0 || f.height == 0 || f.rgba.empty()) return 0;
  // The strip is 10% of the height, with a minimum of 20 rows, capped at the height. For example,
  // 1080 rows give 108, 150 give 20, and 12 give 12.
  uint32_t strip = std::min<uint32_t>(std::max<uint32_t>(20, uint32_t(std::floor(double(f.height) * 0.1))), f.height);
  uint64_t hash = 0;
  for (uint32_t row = f.height - strip; row < f.height; ++row)
    for (uint32_t col = 0; col < f.width; col += kSampleStep) {
      size_t i = (size_t(row) * f.width + col) * 4;
      // Samples past the end of a short buffer are skipped; alpha is never hashed, and the hash
      // wraps modulo 2^64.
      if (i + 2 >= f.rgba.size()) continue;
      hash = hash * 31 + f.rgba[i];
      hash = hash * 31 + f.rgba[i + 1];
      hash = hash * 31 + f.rgba[i + 2];
    }
  return hash;
}

std::optional<float> similarity_share(const ScrollFrame& p, const ScrollFrame& c) {
  const uint32_t w = p.width, h = p.height;
  if (h == 0) return std::nullopt;
  // The bands cover 0–15%, 42–58% and 85–100% of the height; for h = 1000 these are rows 0–150,
  // 420–580 and 850–1000. Only the previous frame's size is used, so callers must pass frames of
  // equal size.
  const std::array<std::pair<uint32_t, uint32_t>, 3> bands{{
      {0, std::max<uint32_t>(uint32_t(uint64_t(15) * h / 100), 1)},
      {uint32_t(uint64_t(42) * h / 100),
       std::max<uint32_t>(uint32_t(uint64_t(58) * h / 100), uint32_t(uint64_t(42) * h / 100) + 1)},
      {uint32_t(uint64_t(85) * h / 100), h},
  }};
  uint64_t total = 0, similar = 0;
  for (auto [start, end] : bands) {
    uint32_t s = std::min(start, h - 1);
    // After clamping, every band covers at least one row inside the image; for example, h = 3
    // gives rows 0, 1 and 2.
    uint32_t e = std::min(std::max(end, s + 1), h);
    for (uint32_t row = s; row < e; row += 2)
      for (uint32_t col = 0; col < w; col += kSampleStep) {
        size_t i = (size_t(row) * w + col) * 4;
        if (i + 2 >= p.rgba.size() || i + 2 >= c.rgba.size()) continue;
        ++total;
        int d = std::abs(int(p.rgba[i]) - c.rgba[i]) + std::abs(int(p.rgba[i + 1]) - c.rgba[i + 1]) +
                std::abs(int(p.rgba[i + 2]) - c.rgba[i + 2]);
        if (d < kSimilarSum) ++similar;
      }
  }
  if (total == 0) return std::nullopt;
  return float(similar) / float(total);
}

bool is_duplicate_frame(const ScrollFrame* last, uint64_t last_hash, uint32_t kept, const ScrollFrame& current) {
  if (last && last->width == current.width && last->height == current.height && current.width > 0 &&
      current.height > 0) {
    auto share = similarity_share(*last, current);
    if (share && *share >= kDuplicateShare) return true;
  }
  // The hash fallback also covers frames of differing size, but only once a frame has been kept,
  // since last_hash starts at 0.
  return kept > 0 && current.bottom_hash == last_hash;
}

Result<platform::ScreenRect> scroll_crop_rect(uint32_t width, uint32_t height, int32_t x, int32_t y, uint32_t w,
                                              uint32_t h, std::string_view empty_text) {
  if (width == 0 || height == 0) return Err_text("Captured frame has invalid dimensions");
  // This intersects [start, start + length) with [0, limit) in 64 bits. For example, x = -10, w =
  // 100 and a width of 50 give {0, 50}.
  auto span = [](int32_t start, uint32_t length, uint32_t limit) -> std::pair<uint32_t, uint32_t> {
    int64_t lo = std::max<int64_t>(start, 0);
    int64_t hi = std::min<int64_t>(int64_t(start) + length, limit);
    if (hi <= lo) return {0, 0};
    return {uint32_t(lo), uint32_t(hi - lo)};
  };
  auto [x0, cw] = span(x, w, width);
  auto [y0, ch] = span(y, h, height);
  if (cw == 0 || ch == 0) return Err_text(std::string(empty_text));
  return platform::ScreenRect{int32_t(x0), int32_t(y0), cw, ch};
}

}  // namespace qv::recording
