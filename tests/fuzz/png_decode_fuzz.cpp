// Fuzzes the fast PNG reader against libpng. The harness puts right every
// chunk's checksum first, so a mutation reaches the header, the inflating and
// the row filters instead of stopping at a checksum. No input may crash; a file
// the fast reader takes must be one libpng reads to the same pixels.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/png_fast_decode.h"

namespace {

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void fix_checksums(std::vector<uint8_t>& png) {
  for (size_t at = 8; png.size() >= 12 && at <= png.size() - 12;) {
    const uint32_t length = be32(&png[at]);
    if (length > png.size() - at - 12) return;
    const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    at += size_t(length) + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(data, data + size);
  fix_checksums(png);
  auto fast = qv::image::decode_png_fast(png);
  if (!fast) return 0;
  auto slow = qv::image::decode_png_libpng(png);
  if (!slow.ok() || slow->width != fast->width || slow->height != fast->height || slow->pixels != fast->pixels) {
    std::fprintf(stderr, "png decoding: the fast reader and libpng disagree\n");
    std::abort();
  }
  return 0;
}
