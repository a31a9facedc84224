/*
 * Matches the bottom th rows of a reference grey image against every vertical offset of a column
 * strip in a candidate image, using normalised cross-correlation. The constructor copies the
 * template and its sum of squares once. best() slides a window down the strip and keeps the
 * strip's sums of squares as running sums. Each score is the integer dot product divided by the
 * square root of both sums of squares.
 */
#include "recording/scroll_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "recording/scroll_stitch.h"

namespace qv::recording {
namespace {

// Each byte product is at most 65,025, so the 32-bit sum cannot overflow for rows of up to 66,051
// samples.
uint32_t dot(const uint8_t* a, const uint8_t* b, uint32_t n) {
  uint32_t acc = 0;
  for (uint32_t i = 0; i < n; ++i) acc += uint32_t(a[i]) * uint32_t(b[i]);
  return acc;
}

uint32_t squares(const uint8_t* a, uint32_t n) {
  uint32_t acc = 0;
  for (uint32_t i = 0; i < n; ++i) acc += uint32_t(a[i]) * uint32_t(a[i]);
  return acc;
}

}  // namespace

StripCorrelator::StripCorrelator(const image::GreyImage& ref, const image::GreyImage& cand, uint32_t th, uint32_t m,
                                 uint32_t mw)
    : cand_(cand), th_(th), tw_(mw) {
  // Clamping keeps cand.width - strip_x_ from wrapping. For example, m = 50 on a width of 40 gives
  // a strip at 40 that is 0 wide, which fits() and require_fit() then reject.
  strip_x_ = std::min(m, cand.width);
  strip_width_ = std::min(cand.width - strip_x_, mw);
  // The 64-bit sum keeps m + mw from wrapping before it is compared with the width.
  if (th > ref.height || uint64_t(m) + mw > ref.width) throw std::invalid_argument("template lies outside the reference");
  tmpl_.resize(size_t(th) * mw);
  for (uint32_t dy = 0; dy < th; ++dy) {
    // Row ref.height - th + dy walks the bottom th rows of the reference, top to bottom.
    const uint8_t* src = ref.row(ref.height - th + dy) + m;
    std::memcpy(tmpl_.data() + size_t(dy) * mw, src, mw);
    tmpl_squares_ += squares(src, mw);
  }
}

void StripCorrelator::require_fit() const {
  if (strip_width_ < tw_) throw std::invalid_argument("image width must be greater than or equal to template width");
  if (cand_.height < th_) throw std::invalid_argument("image height must be greater than or equal to template height");
}

uint64_t StripCorrelator::num_at(uint32_t y) const {
  uint64_t num = 0;
  for (uint32_t dy = 0; dy < th_; ++dy)
    num += dot(tmpl_.data() + size_t(dy) * tw_, cand_.row(y + dy) + strip_x_, tw_);
  return num;
}

float StripCorrelator::score(uint64_t num, uint64_t strip_squares) const {
  double den = double(strip_squares) * double(tmpl_squares_);
  // A zero denominator means the template or the strip is all zeros; the dot product is then zero
  // too, so the score is 0.
  if (den > 0) return float(double(num) / std::sqrt(den));
  return float(num);
}

float StripCorrelator::score_at(uint32_t y) const {
  uint64_t ss = 0;
  // Unlike best(), this sums the strip's squares directly, with no running window.
  for (uint32_t dy = 0; dy < th_; ++dy) ss += squares(cand_.row(y + dy) + strip_x_, tw_);
  return score(num_at(y), ss);
}

MatchResult StripCorrelator::best() const {
  require_fit();
  // Sums of squares per strip row, then a window of th rows sliding down.
  std::vector<uint64_t> row_squares(cand_.height);
  for (uint32_t r = 0; r < cand_.height; ++r) row_squares[r] = squares(cand_.row(r) + strip_x_, tw_);
  uint64_t window = 0;
  for (uint32_t r = 0; r < th_; ++r) window += row_squares[r];

  MatchResult best{std::numeric_limits<float>::lowest(), 0};
  // The loop breaks at last_row() before sliding, so row y + th_ stays in range. For example, with
  // height 10 and th 4, y runs from 0 to 6 and the highest row added is 9.
  for (uint32_t y = 0;; ++y) {
    float value = score(num_at(y), window);
    // A strict comparison keeps the earliest of equal scores.
    if (value > best.best) best = {value, y};
    if (y == last_row()) break;
    window += row_squares[y + th_];
    window -= row_squares[y];
  }
  return best;
}

}  // namespace qv::recording
