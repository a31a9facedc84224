#pragma once
// Normalised cross-correlation of a template cut from the bottom of one grey
// image against every vertical position of the same columns in another. The
// products are summed exactly in integers (a row of 8-bit products fits 32
// bits) and the sums of squares of the search strip come from running sums,
// so each position costs one pass of dot products.

#include <cstdint>
#include <vector>

#include "image/grey_image.h"

namespace qv::recording {

struct MatchResult;

class StripCorrelator {
 public:
  // Template: x = m, the bottom th rows of ref, mw wide. Strip: the columns
  // from min(m, width) of cand, at most mw wide, over its whole height.
  StripCorrelator(const image::GreyImage& ref, const image::GreyImage& cand, uint32_t th, uint32_t m, uint32_t mw);

  bool fits() const { return strip_width_ >= tw_ && cand_.height >= th_ && th_ > 0 && tw_ > 0; }
  // Throws std::invalid_argument with the size that does not fit.
  void require_fit() const;
  uint32_t last_row() const { return cand_.height - th_; }
  float score_at(uint32_t y) const;
  // The first position with the highest score, top to bottom.
  MatchResult best() const;

 private:
  uint64_t num_at(uint32_t y) const;
  float score(uint64_t num, uint64_t strip_squares) const;

  const image::GreyImage& cand_;
  uint32_t th_, tw_, strip_x_, strip_width_;
  std::vector<uint8_t> tmpl_;  // th × tw, contiguous
  uint64_t tmpl_squares_ = 0;
};

}  // namespace qv::recording
