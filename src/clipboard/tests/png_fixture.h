/*
 * Builds test PNGs in memory for the clipboard tests. make_png drives libpng's writer through a
 * callback that appends every output block to a vector. It packs the flat sample list into zeroed
 * rows by bit depth, then lets libpng filter, compress and, if asked, interlace them. png_header
 * instead assembles the bytes by hand, so tests can set fields that libpng would refuse to write.
 */
#pragma once
// Small PNGs of any colour type and depth for the clipboard tests, and bare
// headers for the checks that never look past IHDR.

#include <png.h>

#include <cstdint>
#include <vector>

namespace qv::clipboard::testing {

// `samples` holds width × height × channels values of the given depth.
inline std::vector<uint8_t> make_png(uint32_t width, uint32_t height, int colour_type, int depth,
                                     const std::vector<uint16_t>& samples, bool interlaced = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The write callback appends each block to `out`, which is passed through the io pointer; no
  // flush callback is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, depth, colour_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    // Two entries are enough for 1-bit palette images: index 0 is black and index 1 is red.
    png_color palette[2] = {{0, 0, 0}, {255, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
  }
  png_write_info(png, info);
  // With interlace handling on, png_write_image takes full rows and emits all seven Adam7 passes
  // itself.
  if (interlaced) png_set_interlace_handling(png);
  // Channels by colour type: 2 (RGB) has 3, 4 (grey with alpha) has 2, 6 (RGBA) has 4, and grey
  // and palette have 1.
  const int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
  const size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(row_bytes, 0));
  size_t k = 0;
  for (uint32_t y = 0; y < height; ++y) {
    // `k` walks `samples` in row-major order across all rows, so the vector must hold at least
    // width × height × channels values.
    for (uint32_t x = 0; x < width * uint32_t(channels); ++x, ++k) {
      uint16_t v = samples[k];
      if (depth == 16) {
        rows[y][2 * x] = uint8_t(v >> 8);
        rows[y][2 * x + 1] = uint8_t(v);
      } else if (depth == 8) {
        rows[y][x] = uint8_t(v);
      } else {
        const int per_byte = 8 / depth;
        // Sub-byte depths pack leftmost first. At depth 1, x=0 shifts by 7 and x=1 by 6. At depth
        // 4, x=1 shifts by 8 − 4 × 2 = 0. The OR relies on the rows starting zeroed.
        rows[y][x / per_byte] |= uint8_t(v << (8 - depth * (1 + int(x) % per_byte)));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Signature and IHDR (29 bytes used), padded with the IHDR CRC's 4 bytes.
inline std::vector<uint8_t> png_header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                                       uint8_t compression = 0, uint8_t filter = 0, uint8_t interlace = 0) {
  // The 8-byte signature is followed by IHDR's big-endian length of 13 and its type.
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  // The 13 IHDR data bytes end with interlace. The four zero bytes stand in the CRC position, so
  // the total is 8 + 8 + 13 + 4 = 33 bytes.
  b.insert(b.end(), {depth, colour_type, compression, filter, interlace, 0, 0, 0, 0});
  return b;
}

}  // namespace qv::clipboard::testing
