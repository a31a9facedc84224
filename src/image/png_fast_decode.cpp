#include "image/png_fast_decode.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace qv::image {
namespace {

constexpr uint64_t kMaxPixels = uint64_t(1) << 28;  // as decode_png bounds libpng
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Chunks of a fixed small size that carry no pixel information: the time and
// the physical pixel size. Text chunks, which libpng decompresses and bounds,
// are left to it.
bool inert(std::string_view type) { return type == "tIME" || type == "pHYs"; }

// libpng's own limits on the image's sides (pnglibconf.h).
constexpr uint32_t kMaxSide = 1'000'000;

struct Header {
  uint32_t width = 0, height = 0;
  unsigned channels = 0;  // 3 or 4
};

std::optional<Header> read_header(const uint8_t* data, uint32_t length) {
  if (length != 13) return std::nullopt;
  Header h{be32(data), be32(data + 4), 0};
  const uint8_t depth = data[8], colour = data[9], compression = data[10], filter = data[11], interlace = data[12];
  if (depth != 8 || compression != 0 || filter != 0 || interlace != 0) return std::nullopt;
  if (colour == 2) h.channels = 3;
  else if (colour == 6) h.channels = 4;
  else return std::nullopt;
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide ||
      uint64_t(h.width) * h.height > kMaxPixels)
    return std::nullopt;
  return h;
}

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// Reverses one row's filter in place; prior is the row above, already
// unfiltered (zeros for the first row).
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t size, unsigned bpp) {
  switch (type) {
    case 0: return true;
    case 1:
      for (size_t i = bpp; i < size; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < size; ++i) row[i] = uint8_t(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
      for (size_t i = bpp; i < size; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
      for (size_t i = bpp; i < size; ++i) row[i] = uint8_t(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
      return true;
    default: return false;
  }
}

struct Decompressor {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~Decompressor() { libdeflate_free_decompressor(d); }
};

}  // namespace

std::optional<RgbaImage> decode_png_fast(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignature.size() || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
    return std::nullopt;
  std::optional<Header> header;
  std::vector<uint8_t> compressed;
  bool idat_done = false, ended = false;
  for (size_t at = kSignature.size(); !ended;) {
    if (bytes.size() - at < 12) return std::nullopt;
    const uint32_t length = be32(&bytes[at]);
    if (length > 0x7fffffff || bytes.size() - at - 12 < length) return std::nullopt;
    const uint8_t* type_and_data = &bytes[at + 4];
    const std::string_view type(reinterpret_cast<const char*>(type_and_data), 4);
    const uint8_t* data = type_and_data + 4;
    if (libdeflate_crc32(0, type_and_data, size_t(length) + 4) != be32(data + length)) return std::nullopt;
    if (!header) {
      if (type != "IHDR" || !(header = read_header(data, length))) return std::nullopt;
    } else if (type == "IDAT") {
      if (idat_done) return std::nullopt;
      compressed.insert(compressed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    } else if (inert(type)) {
      idat_done = idat_done || !compressed.empty();
    } else {
      return std::nullopt;
    }
    at += size_t(length) + 12;
  }
  if (compressed.empty()) return std::nullopt;

  // The rows are inflated into the image's own buffer, where they end (less
  // their filter bytes, and with alpha added) as its pixels: a second
  // screen-sized buffer would cost as much again in fresh memory as the
  // inflating itself. Truecolour without alpha is inflated into the buffer's
  // tail, so each widened row is written only over rows already read.
  const unsigned bpp = header->channels;
  const size_t row_size = size_t(header->width) * bpp;
  const size_t raw_size = (row_size + 1) * header->height;
  const size_t out_row = size_t(header->width) * 4;
  const size_t out_size = out_row * header->height;
  const size_t buffer_size = std::max(raw_size, out_size);
  RgbaImage image;
  image.width = header->width;
  image.height = header->height;
  image.pixels.reserve(buffer_size);
  RgbaImage::prefer_huge_pages(image.pixels.data(), buffer_size);
  image.pixels.resize(buffer_size);
  uint8_t* const buffer = image.pixels.data();
  const size_t raw_at = buffer_size - raw_size;

  Decompressor inflater;
  if (!inflater.d) return std::nullopt;
  size_t in_used = 0, out_used = 0;
  if (libdeflate_zlib_decompress_ex(inflater.d, compressed.data(), compressed.size(), buffer + raw_at, raw_size,
                                    &in_used, &out_used) != LIBDEFLATE_SUCCESS ||
      in_used != compressed.size() || out_used != raw_size)
    return std::nullopt;

  // The row above, unfiltered (zeros above the first row).
  std::vector<uint8_t> prior(row_size, 0);
  for (uint32_t y = 0; y < header->height; ++y) {
    uint8_t* line = buffer + raw_at + size_t(y) * (row_size + 1);
    uint8_t* row = line + 1;
    const uint8_t* above = prior.data();
    // An alpha image's row above is already in place in the output.
    if (bpp == 4 && y > 0) above = buffer + size_t(y - 1) * out_row;
    if (!unfilter(line[0], row, above, row_size, bpp)) return std::nullopt;
    uint8_t* out = buffer + size_t(y) * out_row;
    if (bpp == 4) {
      std::memmove(out, row, row_size);
    } else {
      std::memcpy(prior.data(), row, row_size);
      const uint8_t* from = prior.data();
      for (uint32_t x = 0; x < header->width; ++x) {
        out[x * 4] = from[x * 3];
        out[x * 4 + 1] = from[x * 3 + 1];
        out[x * 4 + 2] = from[x * 3 + 2];
        out[x * 4 + 3] = 255;
      }
    }
  }
  image.pixels.resize(out_size);
  return image;
}

}  // namespace qv::image
