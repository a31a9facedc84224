#include "recording/scroll_stitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

#include "image/png.h"
#include "image/resize.h"
#include "recording/scroll_correlation.h"

namespace qv::recording {
namespace {

using image::GreyImage;
using image::RgbaImage;

constexpr uint32_t kMaxTemplateRows = 100;
constexpr uint32_t kMinMatchedWidth = 32;
constexpr uint32_t kHalveAbove = 800;
constexpr uint32_t kMinNewRows = 8;
constexpr float kMatchThreshold = 0.85f;
constexpr float kNearDuplicateScore = 0.95f;
constexpr double kNearDuplicateOffset = 0.65;
// One minus 0.8 as the double it rounds to: a margin of 99 for 1000 columns.
constexpr double kMarginFactor = 1.0 - 0.8;

bool length_matches(const ScrollFrame& f) {
  uint64_t bytes = uint64_t(f.width) * f.height;
  if (bytes > std::numeric_limits<uint64_t>::max() / 4) return false;
  return f.rgba.size() == bytes * 4;
}

FrameView view_of(const ScrollFrame& f) { return {f.rgba.data(), f.width, f.height}; }

// Each term is the product the luma formula names, added in its order (0 + a
// is a), in single precision: the build keeps the compiler from fusing a
// multiply into an add, which would round differently. Rounding is by hand:
// the value is never negative and v - trunc(v) is exact, so this is
// std::round without the call, and the loop vectorises.
void grey_span(const uint8_t* p, uint8_t* q, size_t n) {
  constexpr float kScale = 0.003921569f;
  for (size_t i = 0; i < n; ++i) {
    float l = 0.2126f * (float(p[4 * i]) * kScale);
    l += 0.7152f * (float(p[4 * i + 1]) * kScale);
    l += 0.0722f * (float(p[4 * i + 2]) * kScale);
    const float v = l * 255.0f;
    const int32_t whole = int32_t(v);
    const int32_t rounded = whole + (v - float(whole) >= 0.5f ? 1 : 0);
    q[i] = uint8_t(rounded > 255 ? 255 : rounded);
  }
}

// The grey copies of one frame, made once: a frame is compared as the
// candidate and then, when kept, again as the reference. Only the columns
// the matcher reads are made (the rest stay 0): the middle ones at the
// working scale, and at full size those the half image is made from.
struct GreyCache {
  struct Key {
    uint64_t index;
    uint32_t x0, x1;
    bool halve;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key;
  GreyImage full;
  GreyImage half;

  void load(const FrameView& frame, uint64_t i, bool halve, const StitchGeometry& g) {
    // The strip's columns of this frame at the working scale.
    const uint32_t w = halve ? frame.width / 2 : frame.width;
    const uint32_t m = halve ? g.m >> 1 : g.m, mw = halve ? g.mw >> 1 : g.mw;
    const uint32_t x0 = std::min(m, w), x1 = uint32_t(std::min<uint64_t>(w, uint64_t(m) + mw));
    const Key k{i, x0, x1, halve};
    if (key == k) return;
    // The buffer of the frame held before is reused when it has the same
    // size and columns: outside them it is still 0.
    const bool reuse = key && key->x0 == x0 && key->x1 == x1 && key->halve == halve && full.width == frame.width &&
                       full.height == frame.height;
    key = k;
    uint32_t f0 = std::min(g.m, frame.width), f1 = uint32_t(std::min<uint64_t>(frame.width, uint64_t(g.m) + g.mw));
    if (halve) {
      auto [s0, s1] = image::triangle_source_columns(frame.width, w, x0, x1);
      f0 = std::min(f0, s0);
      f1 = std::max(f1, s1);
    }
    if (!reuse) full = GreyImage(frame.width, frame.height);
    if (f0 < f1)
      for (uint32_t y = 0; y < frame.height; ++y)
        grey_span(frame.rgba + (size_t(y) * frame.width + f0) * 4, full.row(y) + f0, f1 - f0);
    half = halve ? image::resize_triangle_columns(full, w, frame.height / 2, x0, x1) : GreyImage();
  }
};

using Geometry = StitchGeometry;

}  // namespace

std::optional<StitchGeometry> stitch_geometry(uint32_t wR, uint32_t hR) {
  if (uint64_t(2) * hR < 80) return std::nullopt;
  Geometry g;
  g.th = std::min<uint32_t>(uint32_t(uint64_t(2) * hR / 5), kMaxTemplateRows);
  double margin = std::clamp(double(wR) * kMarginFactor * 0.5, 0.0, 4294967295.0);
  g.m = uint32_t(margin);
  g.mw = uint64_t(wR) > uint64_t(2) * g.m ? uint32_t(wR - 2 * uint64_t(g.m)) : 0;
  if (g.mw < kMinMatchedWidth) return std::nullopt;
  return g;
}

namespace {

// The full-resolution rows next to a position found at half scale: the
// halved images cannot tell an odd scroll step from its neighbour, so the
// full images decide between 2y − 1, 2y and 2y + 1.
std::optional<MatchResult> confirm_at_full(const GreyImage& ref, const GreyImage& cand, const Geometry& g,
                                           uint32_t half_row) {
  StripCorrelator corr(ref, cand, g.th, g.m, g.mw);
  if (!corr.fits()) return std::nullopt;
  std::optional<MatchResult> best;
  uint64_t centre = uint64_t(half_row) * 2;
  for (uint64_t y = centre == 0 ? 0 : centre - 1; y <= centre + 1; ++y) {
    if (y > corr.last_row()) break;
    float score = corr.score_at(uint32_t(y));
    if (!best || score > best->best) best = MatchResult{score, uint32_t(y)};
  }
  return best;
}

}  // namespace

image::GreyImage grey_of(const FrameView& frame) {
  GreyImage out(frame.width, frame.height);
  grey_span(frame.rgba, out.pixels.data(), size_t(frame.width) * frame.height);
  return out;
}

MatchResult match_bottom_strip(const GreyImage& ref, const GreyImage& cand, uint32_t th, uint32_t m, uint32_t mw) {
  StripCorrelator corr(ref, cand, th, m, mw);
  corr.require_fit();
  return corr.best();
}

std::vector<StitchSegment> plan_segments(const std::vector<FrameView>& frames, uint32_t h0) {
  std::vector<StitchSegment> segments;
  if (frames.empty()) return segments;
  segments.push_back({0, 0, h0});
  uint64_t ref = 0;
  GreyCache ref_grey, cand_grey;
  // A frame passed over as a near duplicate still shows the last rows
  // scrolled to; when nothing is added after it, its new rows end the image.
  std::optional<StitchSegment> tail;

  auto keep = [&](StitchSegment s) {
    segments.push_back(s);
    ref = s.frame;
    tail.reset();
    std::swap(ref_grey, cand_grey);
  };

  for (uint64_t q = 1; q < frames.size(); ++q) {
    const FrameView& R = frames[ref];
    const FrameView& Q = frames[q];
    auto g = stitch_geometry(R.width, R.height);
    if (!g) {
      keep({q, 0, h0});
      continue;
    }
    bool halve = R.width > kHalveAbove;
    ref_grey.load(R, ref, halve, *g);
    cand_grey.load(Q, q, halve, *g);

    MatchResult found;
    uint32_t o = 0;
    if (halve) {
      found = match_bottom_strip(ref_grey.half, cand_grey.half, g->th >> 1, g->m >> 1, g->mw >> 1);
      if (found.best < kMatchThreshold) {
        keep({q, 0, h0});
        continue;
      }
      auto confirmed = confirm_at_full(ref_grey.full, cand_grey.full, *g, found.row);
      if (confirmed) {
        found = *confirmed;
        o = found.row + g->th;
      } else {
        o = found.row * 2 + g->th;
      }
    } else {
      found = match_bottom_strip(ref_grey.full, cand_grey.full, g->th, g->m, g->mw);
      if (found.best < kMatchThreshold) {
        keep({q, 0, h0});
        continue;
      }
      o = found.row + g->th;
    }
    uint32_t r = h0 > o ? h0 - o : 0;
    if (r < kMinNewRows) continue;
    if (double(o) / double(Q.height) > kNearDuplicateOffset && found.best > kNearDuplicateScore) {
      tail = StitchSegment{q, o, r};
      continue;
    }
    keep({q, o, r});
  }
  if (tail) segments.push_back(*tail);
  return segments;
}

StitchedRows assemble_segments(const std::vector<FrameView>& frames, const std::vector<StitchSegment>& segments,
                               uint32_t width) {
  uint64_t total = 0, narrow = 0;
  for (const auto& s : segments) {
    total += s.rows;
    const FrameView& f = frames.at(s.frame);
    if (f.width < width) narrow += std::min(s.rows, s.start < f.height ? f.height - s.start : 0);
  }
  if (total > std::numeric_limits<uint32_t>::max()) throw std::length_error("stitched image is too tall");
  const size_t row_bytes = size_t(width) * 4;
  StitchedRows out;
  out.image.width = width;
  out.made.resize((1 + narrow) * row_bytes);
  out.image.rows.reserve(size_t(total));
  const uint8_t* clear = out.made.data();
  uint8_t* padded = out.made.data() + row_bytes;
  for (const auto& s : segments) {
    const FrameView& f = frames.at(s.frame);
    const uint32_t available = s.start < f.height ? f.height - s.start : 0;
    const uint32_t rows = std::min(s.rows, available);
    for (uint32_t i = 0; i < rows; ++i) {
      const uint8_t* row = f.rgba + (size_t(s.start) + i) * f.width * 4;
      if (f.width < width) {
        std::memcpy(padded, row, size_t(f.width) * 4);
        row = padded;
        padded += row_bytes;
      }
      out.image.rows.push_back(row);
    }
    out.image.rows.insert(out.image.rows.end(), s.rows - rows, clear);
  }
  return out;
}

namespace {

constexpr image::PngOptions kStitchedPng{image::PngRowFilter::Sub, 6};

Result<std::vector<uint8_t>> stitched_png_text(Result<std::vector<uint8_t>> png) {
  if (!png.ok()) return Err_text("PNG encode error: " + png.error());
  return png;
}

}  // namespace

Result<std::vector<uint8_t>> encode_stitched_png(const RgbaImage& image) {
  if (image.pixels.size() != size_t(image.width) * image.height * 4)
    throw std::invalid_argument("image buffer length does not match its size");
  return stitched_png_text(image::encode_png(image, kStitchedPng));
}

Result<std::vector<uint8_t>> encode_stitched_png(const image::RgbaRows& image) {
  return stitched_png_text(image::encode_png(image, kStitchedPng));
}

Result<std::vector<uint8_t>> stitch_frames(const std::vector<ScrollFrame>& frames) {
  try {
    if (frames.empty()) return Err_text("No frames to stitch");
    if (frames.size() == 1) {
      const ScrollFrame& f = frames[0];
      uint64_t need = 0;
      if (__builtin_mul_overflow(uint64_t(f.width), uint64_t(f.height), &need) ||
          __builtin_mul_overflow(need, uint64_t(4), &need) || f.rgba.size() < need)
        return Err_text("Failed to create image from frame");
      RgbaImage img(f.width, f.height);
      img.pixels = f.rgba;
      return encode_stitched_png(img);
    }
    std::vector<FrameView> usable;
    for (const auto& f : frames)
      if (length_matches(f)) usable.push_back(view_of(f));
    if (usable.empty()) return Err_text("No valid frames after decoding");
    if (usable.size() == 1) {
      const FrameView& only = usable[0];
      return encode_stitched_png(assemble_segments(usable, {{0, 0, only.height}}, only.width).image);
    }
    // The first input frame gives the size even when it is not usable.
    const uint32_t w0 = frames[0].width;
    auto segments = plan_segments(usable, frames[0].height);
    return encode_stitched_png(assemble_segments(usable, segments, w0).image);
  } catch (const std::exception& e) {
    return Err_text(std::string("Scroll stitching panic: ") + e.what());
  } catch (...) {
    return Err_text("Scroll stitching panic: Unknown stitching panic");
  }
}

}  // namespace qv::recording
