#pragma once
// Colour reduction by a self-organising network (Dekker's NeuQuant), over
// four channels so alpha takes part in training and in the search. The
// network is trained on a sample of the pixels (every `sample_factor`-th, in
// a prime-stepped order that visits the whole image), then sorted by green
// for a nearest-colour search that stops once green alone is too far.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::image::gif {

struct PaletteColour {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class NeuQuant {
 public:
  static constexpr int kColours = 256;

  // `rgba` holds whole pixels (4 bytes each); a trailing partial pixel is ignored.
  NeuQuant(std::span<const uint8_t> rgba, int sample_factor);

  const std::array<PaletteColour, kColours>& palette() const { return palette_; }
  // The palette index nearest to the colour (squared distance over r, g, b, a).
  uint8_t index_of(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;

 private:
  void learn(std::span<const uint8_t> rgba, int sample_factor);
  int contest(int r, int g, int b, int a);
  void alter_single(int alpha, int i, int r, int g, int b, int a);
  void alter_neighbours(int rad, int i, int r, int g, int b, int a);
  void build_palette();

  // Neuron values carry 4 extra bits of precision (r, g, b, a order).
  std::array<std::array<int, 4>, kColours> network_{};
  std::array<int, kColours> bias_{};
  std::array<int, kColours> freq_{};
  std::array<int, 32> radpower_{};

  std::array<PaletteColour, kColours> palette_{};
  // Palette order by green, with each green value's first position.
  std::array<uint8_t, kColours> by_green_{};
  std::array<int, 257> green_start_{};
};

}  // namespace qv::image::gif
