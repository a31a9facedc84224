/*
 * Turns a PNG payload into 8-bit RGBA. The header check runs first, then a plain decode through
 * image::decode_png_fast, and libpng handles everything else. decode_rows drives libpng from
 * memory through a Source cursor and expands every colour type to grey+alpha or RGBA. It refuses
 * output whose size or dimensions differ from what the header check computed. The caller passes
 * RGBA rows through and widens grey+alpha to RGBA.
 */
#include "clipboard/png_payload_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "clipboard/png_check.h"
#include "image/png_fast_decode.h"

namespace qv::clipboard {
namespace {

struct Source {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  // offset never passes the span's end, so the subtraction cannot wrap; png_error does not return
  // but long-jumps back to the setjmp in decode_rows.
  if (length > src->bytes.size() - src->offset) png_error(png, "truncated PNG");
  std::memcpy(out, src->bytes.data() + src->offset, length);
  src->offset += length;
}

void quiet_warning(png_structp, png_const_charp) {}

// Decodes into grey+alpha (2 bytes a pixel) or RGBA (4 bytes a pixel).
// Everything that touches libpng's long jumps stays in this one frame.
bool decode_rows(std::span<const uint8_t> bytes, const PngHeaderFacts& facts, std::vector<uint8_t>& out,
                 int& channels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Declared before setjmp so it already exists when a jump lands there, and it is destroyed
  // normally on the false return.
  std::vector<png_bytep> rows;
  Source src{bytes};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, read_from_memory);
  png_set_chunk_malloc_max(png, kDecoderWorkingLimit);
  // A stream claiming larger dimensions than the header check saw makes libpng fail instead of
  // allocating for them.
  png_set_user_limits(png, facts.width, facts.height);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  channels = png_get_channels(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  // Size and both dimensions must agree with the header check, so a stream whose transforms give
  // another row size is refused before out is sized from it.
  const uint64_t total = uint64_t(row_bytes) * facts.height;
  if (total != facts.decoded_size || png_get_image_width(png, info) != facts.width ||
      png_get_image_height(png, info) != facts.height) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.resize(size_t(total));
  rows.resize(facts.height);
  for (uint32_t y = 0; y < facts.height; ++y) rows[y] = out.data() + size_t(y) * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::optional<image::RgbaImage> decode_payload_png(std::span<const uint8_t> bytes) {
  auto facts = check_png_payload(bytes);
  if (!facts) return std::nullopt;
  // A plain truecolour file (every copy from the editor) skips libpng: a 4K
  // screen decoded in about half the time keeps the copy a poll shorter.
  if (auto fast = image::decode_png_fast(bytes); fast && fast->width == facts->width && fast->height == facts->height)
    return std::move(*fast);
  // Reached when the fast decoder refuses the file or reports dimensions other than the header's.
  std::vector<uint8_t> decoded;
  int channels = 0;
  if (!decode_rows(bytes, *facts, decoded, channels)) return std::nullopt;
  const uint64_t pixels = uint64_t(facts->width) * facts->height;
  if (pixels * 4 > 536870912) return std::nullopt;
  image::RgbaImage rgba;
  rgba.width = facts->width;
  rgba.height = facts->height;
  if (channels == 4 && decoded.size() == pixels * 4) {
    rgba.pixels = std::move(decoded);
    return rgba;
  }
  // Grey+alpha is widened here: the pixels {128,255, 255,255} become {128,128,128,255,
  // 255,255,255,255}.
  if (channels != 2 || decoded.size() != pixels * 2) return std::nullopt;
  rgba.pixels.resize(size_t(pixels) * 4);
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t grey = decoded[2 * i];
    uint8_t* p = rgba.pixels.data() + 4 * i;
    p[0] = p[1] = p[2] = grey;
    p[3] = decoded[2 * i + 1];
  }
  return rgba;
}

}  // namespace qv::clipboard
