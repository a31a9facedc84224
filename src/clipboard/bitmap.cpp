/*
 * Builds a BMP file with a 124-byte version 5 header for an RGBA image. It writes the headers in
 * little-endian order, then copies the pixels last row first, swapping red and blue to get BGRA.
 */
#include "clipboard/bitmap.h"

namespace qv::clipboard {
namespace {

// Pixel data starts at byte 14 + 124 = 138, the offset written at byte 10.
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 124;

// Both writers store the low byte first, which is the byte order BMP headers use.
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> encode_bitmap_v5(const image::RgbaImage& image) {
  const uint64_t pixel_bytes = uint64_t(image.width) * image.height * 4;
  // The buffer starts zero-filled, so every header field this code does not set stays 0.
  std::vector<uint8_t> out(kFileHeader + kInfoHeader + pixel_bytes, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  // A total size that does not fit in 32 bits is written as 0.
  put32(h + 2, uint32_t(out.size() > UINT32_MAX ? 0 : out.size()));
  put32(h + 10, kFileHeader + kInfoHeader);
  uint8_t* v5 = h + kFileHeader;
  put32(v5 + 0, kInfoHeader);
  put32(v5 + 4, image.width);
  put32(v5 + 8, image.height);  // positive: bottom-up rows
  put16(v5 + 12, 1);            // planes
  put16(v5 + 14, 32);           // bits per pixel
  put32(v5 + 16, 3);            // BI_BITFIELDS
  put32(v5 + 20, uint32_t(pixel_bytes > UINT32_MAX ? 0 : pixel_bytes));
  put32(v5 + 24, 2835);  // 72 dpi
  put32(v5 + 28, 2835);
  put32(v5 + 40, 0x00FF0000);  // red
  put32(v5 + 44, 0x0000FF00);  // green
  put32(v5 + 48, 0x000000FF);  // blue
  put32(v5 + 52, 0xFF000000);  // alpha
  put32(v5 + 56, 0x73524742);  // 'sRGB'
  put32(v5 + 108, 4);          // LCS_GM_IMAGES
  uint8_t* dst = v5 + kInfoHeader;
  // `y-- > 0` counts from height-1 down to 0; for a height of 2 it visits rows 1 then 0. A height
  // of 0 runs no iterations.
  for (uint32_t y = image.height; y-- > 0;) {
    const uint8_t* src = image.row(y);
    for (uint32_t x = 0; x < image.width; ++x, src += 4, dst += 4) {
      // Swaps R and B; G and alpha stay in place.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  return out;
}

}  // namespace qv::clipboard
