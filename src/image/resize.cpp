#include "image/resize.h"

#include <algorithm>
#include <cmath>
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

uint8_t to_byte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Horizontal pass into floats (width × source height), then vertical.
template <int C, class Image>
Image resample(const Filter& filter, const Image& source, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || source.empty() || !source.complete()) return Image();
  if (width == source.width && height == source.height) return source;

  Taps h = make_taps(filter, source.width, width);
  std::vector<float> mid(size_t(width) * source.height * C);
  for (uint32_t y = 0; y < source.height; ++y) {
    const uint8_t* in = source.row(y);
    float* out = mid.data() + size_t(y) * width * C;
    for (uint32_t x = 0; x < width; ++x) {
      float acc[C] = {};
      const float* w = h.weights.data() + h.offset[x];
      const uint8_t* p = in + size_t(h.first[x]) * C;
      for (uint32_t k = 0; k < h.count[x]; ++k, p += C)
        for (int c = 0; c < C; ++c) acc[c] += w[k] * p[c];
      for (int c = 0; c < C; ++c) out[size_t(x) * C + c] = acc[c];
    }
  }
  Taps v = make_taps(filter, source.height, height);
  Image result(width, height);
  size_t stride = size_t(width) * C;
  std::vector<float> acc(stride);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* w = v.weights.data() + v.offset[y];
    for (uint32_t k = 0; k < v.count[y]; ++k) {
      const float* in = mid.data() + size_t(v.first[y] + k) * stride;
      for (size_t i = 0; i < stride; ++i) acc[i] += w[k] * in[i];
    }
    uint8_t* out = result.row(y);
    for (size_t i = 0; i < stride; ++i) out[i] = to_byte(acc[i]);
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

}  // namespace qv::image
