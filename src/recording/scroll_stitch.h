#pragma once
// Joins the frames of a scrolling capture into one tall image. Each frame is
// matched against the last frame kept: the bottom strip of that frame is
// looked for in the new one by normalised cross-correlation on greyscale
// copies, and only the rows below the match are added. A frame that adds too
// little is passed over; one whose strip cannot be found is added whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/grey_image.h"
#include "image/png.h"
#include "image/rgba_image.h"
#include "recording/scroll_frame.h"

namespace qv::recording {

// The PNG of the stitched image, or the text the stop hands to the page.
// Never throws: a broken invariant becomes "Scroll stitching panic: …".
Result<std::vector<uint8_t>> stitch_frames(const std::vector<ScrollFrame>& frames);

// RGBA, Sub filter, deflate level 6. The buffer must match the size exactly
// (an std::invalid_argument otherwise); encoder failures are
// "PNG encode error: …".
Result<std::vector<uint8_t>> encode_stitched_png(const image::RgbaImage& image);
Result<std::vector<uint8_t>> encode_stitched_png(const image::RgbaRows& image);

// The pieces below are the stitcher's own, open for tests and benchmarks.

struct FrameView {
  const uint8_t* rgba = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Rows [start, start + rows) of one frame, placed one block after another.
struct StitchSegment {
  uint64_t frame = 0;
  uint32_t start = 0;
  uint32_t rows = 0;
  bool operator==(const StitchSegment&) const = default;
};

// Template rows, side margin and matched width for a reference frame;
// nothing when the frame is too small to match against (its successor is
// then added whole).
struct StitchGeometry {
  uint32_t th = 0;
  uint32_t m = 0;
  uint32_t mw = 0;
  bool operator==(const StitchGeometry&) const = default;
};
std::optional<StitchGeometry> stitch_geometry(uint32_t width, uint32_t height);

// Luma in single precision, rounded half away from zero; alpha ignored.
image::GreyImage grey_of(const FrameView& frame);

struct MatchResult {
  float best = 0;
  uint32_t row = 0;  // top row of the best position in the search strip
};

// The best vertical position of the template (x = m, bottom th rows, mw wide,
// taken from ref) inside the strip of cand with the same columns. Throws
// std::invalid_argument when the strip is smaller than the template.
MatchResult match_bottom_strip(const image::GreyImage& ref, const image::GreyImage& cand, uint32_t th, uint32_t m,
                               uint32_t mw);

// The segments for frames that all passed the length test; h0 is the height
// of the first input frame.
std::vector<StitchSegment> plan_segments(const std::vector<FrameView>& frames, uint32_t h0);

// The W0 × Σrows image the segments make, as a table of rows that point into
// the frames themselves: the encoder reads them where they are, so the tall
// image is never zeroed nor copied together. Rows a short frame lacks are
// transparent black, and so are the columns a narrow frame lacks; only
// those rows are made here.
struct StitchedRows {
  image::RgbaRows image;
  std::vector<uint8_t> made;  // the transparent row, then each padded row
};
StitchedRows assemble_segments(const std::vector<FrameView>& frames, const std::vector<StitchSegment>& segments,
                               uint32_t width);

}  // namespace qv::recording
