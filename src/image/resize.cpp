#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace qv::image {
namespace {

double sinc(double x) {
  if (x == 0.0) return 1.0;
  double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

struct Filter {
  double radius;
  double (*weight)(double);
};

constexpr Filter kLanczos3{3.0, [](double x) {
  x = std::abs(x);
  return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}};
constexpr Filter kTriangle{1.0, [](double x) {
  x = std::abs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}};

// For each output sample, the first contributing input index and the
// normalised weights of the inputs from there on.
struct Taps {
  std::vector<uint32_t> first;
  std::vector<uint32_t> count;
  std::vector<float> weights;  // count[i] weights per output sample, packed
  std::vector<size_t> offset;
};

Taps make_taps(const Filter& filter, uint32_t in, uint32_t out) {
  Taps taps;
  taps.first.resize(out);
  taps.count.resize(out);
  taps.offset.resize(out);
  double scale = double(in) / out;
  double filter_scale = std::max(scale, 1.0);
  double support = filter.radius * filter_scale;
  for (uint32_t i = 0; i < out; ++i) {
    double center = (i + 0.5) * scale;
    auto lo = int64_t(std::floor(center - support));
    auto hi = int64_t(std::ceil(center + support));
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, in);
    taps.first[i] = uint32_t(lo);
    taps.offset[i] = taps.weights.size();
    double sum = 0;
    size_t start = taps.weights.size();
    for (int64_t j = lo; j < hi; ++j) {
      double w = filter.weight((double(j) + 0.5 - center) / filter_scale);
      taps.weights.push_back(float(w));
      sum += w;
    }
    if (sum != 0)
      for (size_t k = start; k < taps.weights.size(); ++k) taps.weights[k] = float(taps.weights[k] / sum);
    taps.count[i] = uint32_t(taps.weights.size() - start);
  }
  return taps;
}

// Rounds half away from zero and clamps, as lround would, without the
// library call, so the loop below can be vectorised. v - trunc(v) is exact.
uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  const int32_t whole = int32_t(v);
  return uint8_t(whole + (v - float(whole) >= 0.5f ? 1 : 0));
}

// Outputs from `x` on whose taps are the same `count` weights as at `x`,
// shifted by a fixed step: all but the edge samples when the ratio is whole.
struct Regular {
  uint32_t end;
  uint32_t step;
};

Regular regular_from(const Taps& t, uint32_t x) {
  const uint32_t out = uint32_t(t.first.size());
  Regular r{x + 1, 0};
  if (x + 1 >= out || t.count[x + 1] != t.count[x] || t.first[x + 1] < t.first[x]) return r;
  r.step = t.first[x + 1] - t.first[x];
  const float* w = t.weights.data() + t.offset[x];
  while (r.end < out && t.count[r.end] == t.count[x] && t.first[r.end] == t.first[r.end - 1] + r.step &&
         std::equal(w, w + t.count[x], t.weights.data() + t.offset[r.end]))
    ++r.end;
  return r;
}

// One output sample: the taps summed from zero in order, as everywhere else.
template <int C>
void filter_one(const float* w, uint32_t count, const float* p, float* out) {
  float acc[C] = {};
  for (uint32_t k = 0; k < count; ++k, p += C)
    for (int c = 0; c < C; ++c) acc[c] += w[k] * p[c];
  for (int c = 0; c < C; ++c) out[c] = acc[c];
}

// A regular run with its tap count known here: the weights stay in
// registers and the loop over outputs has no indirection.
template <int C, int K>
void filter_run(const float* w, const float* p, uint32_t step, uint32_t n, float* out) {
  float wk[K];
  for (int k = 0; k < K; ++k) wk[k] = w[k];
  for (uint32_t x = 0; x < n; ++x, p += size_t(step) * C, out += C)
    for (int c = 0; c < C; ++c) {
      float acc = 0.0f;
      for (int k = 0; k < K; ++k) acc += wk[k] * p[k * C + c];
      out[c] = acc;
    }
}

// The horizontal pass of one row over the runs from column x on; `in` is
// the source row already in floats (a byte times a weight is that float
// times it, so converting first changes nothing).
template <int C>
void filter_row(const Taps& h, const std::vector<Regular>& runs, uint32_t x, const float* in, float* out) {
  for (const Regular& r : runs) {
    const float* w = h.weights.data() + h.offset[x];
    const float* p = in + size_t(h.first[x]) * C;
    const uint32_t n = r.end - x, count = h.count[x];
    float* o = out + size_t(x) * C;
    switch (r.step ? count : 0) {
      case 2: filter_run<C, 2>(w, p, r.step, n, o); break;
      case 3: filter_run<C, 3>(w, p, r.step, n, o); break;
      case 4: filter_run<C, 4>(w, p, r.step, n, o); break;
      case 5: filter_run<C, 5>(w, p, r.step, n, o); break;
      case 6: filter_run<C, 6>(w, p, r.step, n, o); break;
      default:
        for (uint32_t i = x; i < r.end; ++i)
          filter_one<C>(h.weights.data() + h.offset[i], h.count[i], in + size_t(h.first[i]) * C, out + size_t(i) * C);
    }
    x = r.end;
  }
}

// Horizontal pass into floats, then vertical; only the result's columns
// [x0, x1) are computed. The horizontal rows are made as the vertical taps
// reach them and kept in a ring as deep as the most taps one output has: a
// few rows that stay in cache instead of a whole float image.
template <int C, class Image>
Image resample(const Filter& filter, const Image& source, uint32_t width, uint32_t height, uint32_t x0 = 0,
               uint32_t x1 = UINT32_MAX) {
  if (width == 0 || height == 0 || source.empty() || !source.complete()) return Image();
  if (width == source.width && height == source.height) return source;
  x1 = std::min(x1, width);
  if (x0 >= x1) return Image(width, height);

  Taps h = make_taps(filter, source.width, width);
  std::vector<Regular> runs;
  uint32_t s0 = UINT32_MAX, s1 = 0;  // the source columns read
  for (uint32_t x = x0; x < x1; x = runs.back().end) {
    runs.push_back(regular_from(h, x));
    runs.back().end = std::min(runs.back().end, x1);
  }
  for (uint32_t x = x0; x < x1; ++x) {
    s0 = std::min(s0, h.first[x]);
    s1 = std::max(s1, h.first[x] + h.count[x]);
  }
  Taps v = make_taps(filter, source.height, height);
  const uint32_t depth = std::max<uint32_t>(1, *std::max_element(v.count.begin(), v.count.end()));
  const size_t stride = size_t(width) * C;
  std::vector<float> ring(stride * depth), row_in(size_t(source.width) * C);
  std::vector<int64_t> held(depth, -1);
  auto mid_row = [&](uint32_t r) -> const float* {
    float* slot = ring.data() + size_t(r % depth) * stride;
    if (held[r % depth] != r) {
      const uint8_t* src = source.row(r);
      for (size_t i = size_t(s0) * C; i < size_t(s1) * C; ++i) row_in[i] = src[i];
      filter_row<C>(h, runs, x0, row_in.data(), slot);
      held[r % depth] = r;
    }
    return slot;
  };

  Image result(width, height);
  const size_t i0 = size_t(x0) * C, i1 = size_t(x1) * C;
  std::vector<float> acc(stride);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(acc.begin() + i0, acc.begin() + i1, 0.0f);
    const float* w = v.weights.data() + v.offset[y];
    for (uint32_t k = 0; k < v.count[y]; ++k) {
      const float* in = mid_row(v.first[y] + k);
      for (size_t i = i0; i < i1; ++i) acc[i] += w[k] * in[i];
    }
    uint8_t* out = result.row(y);
    for (size_t i = i0; i < i1; ++i) out[i] = to_byte(acc[i]);
  }
  return result;
}

}  // namespace

RgbaImage resize_lanczos3(const RgbaImage& source, uint32_t width, uint32_t height) {
  return resample<4>(kLanczos3, source, width, height);
}

RgbaImage resize_triangle(const RgbaImage& source, uint32_t width, uint32_t height) {
  return resample<4>(kTriangle, source, width, height);
}

GreyImage resize_triangle(const GreyImage& source, uint32_t width, uint32_t height) {
  return resample<1>(kTriangle, source, width, height);
}

GreyImage resize_triangle_columns(const GreyImage& source, uint32_t width, uint32_t height, uint32_t x0,
                                  uint32_t x1) {
  return resample<1>(kTriangle, source, width, height, x0, x1);
}

std::pair<uint32_t, uint32_t> triangle_source_columns(uint32_t source_width, uint32_t width, uint32_t x0,
                                                      uint32_t x1) {
  x1 = std::min(x1, width);
  if (source_width == 0 || x0 >= x1) return {0, 0};
  if (width == source_width) return {x0, x1};
  Taps h = make_taps(kTriangle, source_width, width);
  uint32_t first = UINT32_MAX, last = 0;
  for (uint32_t x = x0; x < x1; ++x) {
    first = std::min(first, h.first[x]);
    last = std::max(last, h.first[x] + h.count[x]);
  }
  return {first, last};
}

}  // namespace qv::image
