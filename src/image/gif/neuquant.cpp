/*
 * Trains a 256-neuron colour network on RGBA pixels and turns it into a palette. The constructor
 * seeds the neurons on a grey ramp. learn moves the winning neuron and its index neighbours toward
 * each sampled pixel, with a learning rate and radius that shrink over about 100 steps.
 * build_palette then rounds the neurons to bytes and sorts them by green for index_of. Training
 * state is used only during construction; index_of only reads.
 */
#include "image/gif/neuquant.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>

namespace qv::image::gif {
namespace {

constexpr int kNetSize = NeuQuant::kColours;
constexpr int kNetBiasShift = 4;
constexpr int kCycles = 100;

constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
// kBeta is 64 (1/1024 of kIntBias) and kBetaGamma is 65536: the frequency and bias steps a contest
// winner receives.
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);

constexpr int kInitRad = kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
// Initial radius of 32 neurons, held with 6 fraction bits as 2048.
constexpr int kInitRadius = kInitRad * kRadiusBias;
constexpr int kRadiusDec = 30;

constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
// Divisor 2^18 for neighbour moves: radpower holds alpha (up to 2^10) times a falloff scaled by
// 2^8.
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);

// Sampling steps; the one chosen must not divide the pixel count, so the
// walk reaches every pixel before it repeats.
constexpr int kPrimes[] = {499, 491, 487, 503};

}  // namespace

NeuQuant::NeuQuant(std::span<const uint8_t> rgba, int sample_factor) {
  for (int i = 0; i < kNetSize; ++i) {
    // Neuron i starts at grey i × 16 (8-bit level i with 4 fraction bits), e.g. neuron 128 at
    // 2048, and fully opaque.
    const int v = (i << (kNetBiasShift + 8)) / kNetSize;
    network_[size_t(i)] = {v, v, v, 255 << kNetBiasShift};
    // Every neuron starts with frequency 65536 / 256 = 256 and no bias.
    freq_[size_t(i)] = kIntBias / kNetSize;
    bias_[size_t(i)] = 0;
  }
  learn(rgba, sample_factor);
  build_palette();
}

int NeuQuant::contest(int r, int g, int b, int a) {
  int best_d = INT_MAX, best_bias_d = INT_MAX, best = 0, best_bias = 0;
  for (int i = 0; i < kNetSize; ++i) {
    const auto& n = network_[size_t(i)];
    // Manhattan distance over the four channels at network precision.
    const int d = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b) + std::abs(n[3] - a);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
    // The biased distance subtracts a bias that grows for neurons that rarely win, which pulls
    // unused neurons into play.
    const int bias_d = d - (bias_[size_t(i)] >> (kIntBiasShift - kNetBiasShift));
    if (bias_d < best_bias_d) {
      best_bias_d = bias_d;
      best_bias = i;
    }
    // Every neuron's frequency decays by 1/1024 and its bias grows by that decay's share, so each
    // contest is one pass over all 256.
    const int beta_freq = freq_[size_t(i)] >> kBetaShift;
    freq_[size_t(i)] -= beta_freq;
    bias_[size_t(i)] += beta_freq << kGammaShift;
  }
  // Only the nearest neuron by plain distance pays for winning, while the neuron returned, the one
  // to be moved, is the biased winner.
  freq_[size_t(best)] += kBeta;
  bias_[size_t(best)] -= kBetaGamma;
  return best_bias;
}

void NeuQuant::alter_single(int alpha, int i, int r, int g, int b, int a) {
  auto& n = network_[size_t(i)];
  const int c[4] = {r, g, b, a};
  // With alpha at its starting 1024 the neuron lands on the sample; as alpha shrinks it moves a
  // smaller share of the gap.
  for (int k = 0; k < 4; ++k) n[size_t(k)] -= (alpha * (n[size_t(k)] - c[k])) / kInitAlpha;
}

void NeuQuant::alter_neighbours(int rad, int i, int r, int g, int b, int a) {
  // lo and hi are exclusive bounds, clamped to the network, so the walk covers up to rad - 1
  // neurons on each side.
  const int lo = std::max(i - rad, -1), hi = std::min(i + rad, kNetSize);
  const int c[4] = {r, g, b, a};
  int j = i + 1, k = i - 1, q = 0;
  while (j < hi || k > lo) {
    // q is the distance from the winner; it stays below rad, so at most 31, inside radpower.
    const int power = radpower_[size_t(++q)];
    if (j < hi) {
      auto& n = network_[size_t(j++)];
      for (int ch = 0; ch < 4; ++ch) n[size_t(ch)] -= (power * (n[size_t(ch)] - c[ch])) / kAlphaRadBias;
    }
    if (k > lo) {
      auto& n = network_[size_t(k--)];
      for (int ch = 0; ch < 4; ++ch) n[size_t(ch)] -= (power * (n[size_t(ch)] - c[ch])) / kAlphaRadBias;
    }
  }
}

void NeuQuant::learn(std::span<const uint8_t> rgba, int sample_factor) {
  const size_t pixels = rgba.size() / 4;
  if (pixels == 0) return;
  // Too few pixels for the primes to spread a sample: train on all of them.
  if (pixels < size_t(kPrimes[3])) sample_factor = 1;
  sample_factor = std::clamp(sample_factor, 1, 30);
  // With sample factor 10, alpha_dec is 33, so each decay keeps 32/33 of alpha.
  const int alpha_dec = 30 + (sample_factor - 1) / 3;
  const size_t samples = std::max<size_t>(pixels / size_t(sample_factor), 1);
  // e.g. 1920×1080 pixels with factor 10: 207,360 samples, with a decay after every 2,073 of them.
  const size_t delta = std::max<size_t>(samples / kCycles, 1);
  int alpha = kInitAlpha;
  int radius = kInitRadius;
  int rad = radius >> kRadiusBiasShift;
  // A radius of 1 reaches no neighbour, so it becomes 0 and the neighbour call is skipped.
  if (rad <= 1) rad = 0;
  auto set_powers = [&] {
    // radpower[i] falls quadratically from alpha × 256 at distance 0 toward 0 at distance rad.
    for (int i = 0; i < rad; ++i)
      radpower_[size_t(i)] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
  };
  set_powers();

  // Kept when every prime divides the pixel count.
  size_t step = size_t(kPrimes[3]);
  for (int p : kPrimes) {
    // A prime that does not divide the count is coprime to it, so stepping by it modulo the count
    // reaches each pixel once per pass.
    if (pixels % size_t(p) != 0) {
      step = size_t(p);
      break;
    }
  }
  // Brings the step below the count for small images, so pos += step needs at most one wrap; a
  // single pixel gives 0, which is raised to 1.
  step %= pixels;
  if (step == 0) step = 1;

  size_t pos = 0;
  for (size_t i = 0; i < samples;) {
    const uint8_t* px = rgba.data() + pos * 4;
    const int r = px[0] << kNetBiasShift, g = px[1] << kNetBiasShift, b = px[2] << kNetBiasShift,
              a = px[3] << kNetBiasShift;
    const int j = contest(r, g, b, a);
    alter_single(alpha, j, r, g, b, a);
    if (rad > 0) alter_neighbours(rad, j, r, g, b, a);
    pos += step;
    if (pos >= pixels) pos -= pixels;
    ++i;
    // About kCycles times over the run, alpha loses 1/alpha_dec and the radius 1/30, and the
    // powers are recomputed.
    if (i % delta == 0) {
      alpha -= alpha / alpha_dec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      set_powers();
    }
  }
}

void NeuQuant::build_palette() {
  // Drops the 4 fraction bits with rounding: 2056 + 8 = 2064, >> 4 = 129.
  auto unbias = [](int v) { return uint8_t(std::clamp((v + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255)); };
  for (int i = 0; i < kNetSize; ++i) {
    const auto& n = network_[size_t(i)];
    palette_[size_t(i)] = {unbias(n[0]), unbias(n[1]), unbias(n[2]), unbias(n[3])};
  }
  std::iota(by_green_.begin(), by_green_.end(), uint8_t(0));
  // Stable, so entries with equal greens keep index order and the sorted order is deterministic.
  std::stable_sort(by_green_.begin(), by_green_.end(),
                   [&](uint8_t x, uint8_t y) { return palette_[x].g < palette_[y].g; });
  // green_start_[v]: the first sorted position whose green is v or more.
  size_t pos = 0;
  for (int v = 0; v <= 256; ++v) {
    while (pos < size_t(kNetSize) && palette_[by_green_[pos]].g < v) ++pos;
    // green_start_[256] is 256, past every entry.
    green_start_[size_t(v)] = int(pos);
  }
}

uint8_t NeuQuant::index_of(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  int best_d = INT_MAX;
  uint8_t best = 0;
  // Returns false once the green gap alone reaches the best full distance; the gap only widens
  // further in the walk's direction, so no later entry can win.
  auto consider = [&](int pos) {
    const auto& p = palette_[by_green_[size_t(pos)]];
    const int dg = int(p.g) - g;
    int d = dg * dg;
    if (d >= best_d) return false;  // every further entry is greener still
    const int dr = int(p.r) - r, db = int(p.b) - b, da = int(p.a) - a;
    // Squared Euclidean distance over r, g, b and a, unlike the Manhattan distance used in
    // training.
    d += dr * dr + db * db + da * da;
    if (d < best_d) {
      best_d = d;
      best = by_green_[size_t(pos)];
    }
    return true;
  };
  // Searches upward from the first entry at least as green as the colour, then downward from the
  // one below it; on a tie the entry found first stays.
  const int start = green_start_[g];
  for (int up = start; up < kNetSize; ++up)
    if (!consider(up)) break;
  for (int down = start - 1; down >= 0; --down)
    if (!consider(down)) break;
  return best;
}

}  // namespace qv::image::gif
