#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <thread>

#include "image/png.h"

namespace qv::image {
namespace {

// Rows per deflate strip below which splitting the image does not pay.
constexpr uint32_t kMinStripRows = 64;
constexpr unsigned kMaxStrips = 8;

// One horizontal strip of the image as raw deflate data that ends on a byte
// boundary (a sync flush), so strips concatenate into one valid stream; the
// last strip ends the stream. Each row is preceded by its filter type. The
// fastest level goes to ISA-L's deflate, which does that work in a third of
// zlib's time at about zlib's size on screen content; the other levels are
// zlib's. The checksum is libdeflate's, several times faster than zlib's.
struct Strip {
  uint32_t first_row = 0;
  uint32_t rows = 0;
  bool last = false;
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t raw_length = 0;
  bool ok = false;
};

// Each row is filtered into one small buffer behind its filter type byte and
// deflated from there, so no filtered copy of the image is made: at screen
// sizes that copy's fresh memory cost more than the compression.
uint8_t filter_type(PngRowFilter filter) {
  switch (filter) {
    case PngRowFilter::None: return 0;
    case PngRowFilter::Sub: return 1;
    case PngRowFilter::Up: return 2;
  }
  return 0;
}

// `above` is the row above in the image, or null for the first row.
void filter_row(PngRowFilter filter, const uint8_t* in, const uint8_t* above, uint8_t* out, size_t row_bytes) {
  if (filter == PngRowFilter::Sub) {
    // Each byte minus the same channel of the pixel to its left.
    std::memcpy(out, in, std::min<size_t>(4, row_bytes));
    for (size_t i = 4; i < row_bytes; ++i) out[i] = uint8_t(in[i] - in[i - 4]);
  } else if (filter == PngRowFilter::Up && above) {
    for (size_t i = 0; i < row_bytes; ++i) out[i] = uint8_t(in[i] - above[i]);
  } else {
    std::memcpy(out, in, row_bytes);
  }
}

// Feeds the strip's rows, each filtered into `line` behind its filter type
// byte, to `feed(data, length, last)`; keeps the checksum of what was fed.
template <class Feed>
bool feed_rows(const RgbaRows& image, const PngOptions& options, Strip& strip, Feed feed) {
  const size_t row_bytes = size_t(image.width) * 4;
  std::vector<uint8_t> line(row_bytes + 1);
  line[0] = filter_type(options.filter);
  uint32_t adler = 1;
  for (uint32_t r = 0; r < strip.rows; ++r) {
    uint32_t y = strip.first_row + r;
    filter_row(options.filter, image.rows[y], y ? image.rows[y - 1] : nullptr, line.data() + 1, row_bytes);
    adler = libdeflate_adler32(adler, line.data(), line.size());
    if (!feed(line.data(), line.size(), r + 1 == strip.rows)) return false;
  }
  strip.adler = adler;
  return true;
}

void compress_strip_isal(const RgbaRows& image, const PngOptions& options, Strip& strip) {
  if (size_t(image.width) * 4 + 1 > std::numeric_limits<uint32_t>::max()) return;  // never a screen
  std::vector<uint8_t> work(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream zs;
  isal_deflate_init(&zs);
  zs.level = 1;
  zs.level_buf = work.data();
  zs.level_buf_size = uint32_t(work.size());
  zs.gzip_flag = IGZIP_DEFLATE;
  uint8_t chunk[1 << 16];
  strip.deflated.reserve(size_t(image.width) * 4 * strip.rows / 8);
  bool ended = false;
  bool ok = feed_rows(image, options, strip, [&](const uint8_t* data, size_t length, bool last) {
    zs.next_in = const_cast<uint8_t*>(data);
    zs.avail_in = uint32_t(length);
    if (last) {
      zs.flush = strip.last ? NO_FLUSH : SYNC_FLUSH;
      zs.end_of_stream = strip.last ? 1 : 0;
    }
    // Until the input is taken and, with the last row, the flush or the
    // stream's end is written out.
    do {
      zs.next_out = chunk;
      zs.avail_out = sizeof chunk;
      if (isal_deflate(&zs) != COMP_OK) return false;
      strip.deflated.insert(strip.deflated.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (zs.avail_out == 0 || zs.avail_in > 0);
    if (last) ended = zs.internal_state.state == ZSTATE_END;
    return true;
  });
  strip.ok = ok && ended == strip.last;
}

void compress_strip(const RgbaRows& image, const PngOptions& options, Strip& strip) {
  const size_t row_bytes = size_t(image.width) * 4;
  strip.raw_length = (row_bytes + 1) * strip.rows;
  if (options.level == 1) return compress_strip_isal(image, options, strip);
  if (row_bytes + 1 > std::numeric_limits<uInt>::max()) return;  // beyond one zlib call; never a screen

  z_stream zs{};
  if (deflateInit2(&zs, options.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  bool ended = false;
  uint8_t chunk[1 << 16];
  // Feeds one input span and keeps the output; `flush` only with the last.
  auto feed = [&](const uint8_t* data, size_t length, int flush) {
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(length);
    do {
      zs.next_out = chunk;
      zs.avail_out = sizeof chunk;
      int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) return false;
      strip.deflated.insert(strip.deflated.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
      if (rc == Z_STREAM_END) return ended = true;
    } while (zs.avail_out == 0 || zs.avail_in > 0);
    return true;
  };
  strip.deflated.reserve(row_bytes * strip.rows / 8);
  bool ok = feed_rows(image, options, strip,
                      [&](const uint8_t* data, size_t length, bool) { return feed(data, length, Z_NO_FLUSH); });
  // The strip ends on a byte boundary (or ends the stream).
  if (ok) ok = feed(nullptr, 0, strip.last ? Z_FINISH : Z_SYNC_FLUSH);
  strip.ok = ok && zs.avail_in == 0 && ended == strip.last;
  deflateEnd(&zs);
}

std::vector<Strip> compress_strips(const RgbaRows& image, const PngOptions& options) {
  const auto height = uint32_t(image.rows.size());
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  unsigned n = std::clamp(height / kMinStripRows, 1u, std::min(cores, kMaxStrips));
  std::vector<Strip> strips(n);
  uint32_t per = height / n;
  for (unsigned i = 0; i < n; ++i) {
    strips[i].first_row = i * per;
    strips[i].rows = i + 1 == n ? height - i * per : per;
    strips[i].last = i + 1 == n;
  }
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < n; ++i) helpers.emplace_back(compress_strip, std::cref(image), std::cref(options), std::ref(strips[i]));
  compress_strip(image, options, strips[0]);
  for (auto& t : helpers) t.join();
  return strips;
}

struct Sink {
  std::vector<uint8_t>* out;
  std::string error;
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  sink->error = message ? message : "PNG encoding failed";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng writes the signature, the header and the chunk framing; the image
// data is the zlib stream of the strips, one IDAT chunk per strip. Everything
// libpng touches is plain C data here, so its longjmp skips no destructor.
// The second byte of the zlib header: the level class (0 fastest … 3
// strongest) in its top bits and the check bits that make the header a
// multiple of 31.
uint8_t zlib_flags(int level) {
  unsigned level_class = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  unsigned flags = level_class << 6;
  flags += (31 - (0x7800u + flags) % 31) % 31;
  return uint8_t(flags);
}

bool write_png(Sink& sink, uint32_t width, uint32_t height, int level, std::vector<Strip>* strips) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (!png) {
    sink.error = "PNG encoder could not be created";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink.error = "PNG encoder could not be created";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (strips) {
    uLong adler = adler32(0, nullptr, 0);
    for (size_t i = 0; i < strips->size(); ++i) {
      Strip& s = (*strips)[i];
      adler = i == 0 ? s.adler : adler32_combine(adler, s.adler, z_off_t(s.raw_length));
      std::vector<uint8_t>& data = s.deflated;
      // The zlib header (deflate, 32K window, the level class) and trailer.
      if (i == 0) data.insert(data.begin(), {0x78, zlib_flags(level)});
      if (s.last)
        for (int shift : {24, 16, 8, 0}) data.push_back(uint8_t(adler >> shift));
      png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data.data(), data.size());
    }
  }
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<uint8_t>> encode_png(const RgbaRows& image, const PngOptions& options) {
  if (image.rows.size() > std::numeric_limits<uint32_t>::max()) return Err_text("PNG image is too tall");
  const auto height = uint32_t(image.rows.size());
  std::vector<uint8_t> out;
  Sink sink{&out, {}};
  if (image.width == 0 || height == 0) {
    // libpng refuses the header with its own text.
    if (!write_png(sink, image.width, height, options.level, nullptr)) return Err{std::move(sink.error)};
    return Err_text("PNG image has no pixels");
  }
  if (options.level < 0 || options.level > 9) return Err_text("PNG compression level out of range");
  std::vector<Strip> strips = compress_strips(image, options);
  size_t total = 1024;
  for (const auto& s : strips) {
    if (!s.ok) return Err_text("PNG compression failed");
    total += s.deflated.size() + 12;
  }
  out.reserve(total);
  if (!write_png(sink, image.width, height, options.level, &strips)) return Err{std::move(sink.error)};
  return out;
}

Result<std::vector<uint8_t>> encode_png(const RgbaImage& image, const PngOptions& options) {
  if (!image.complete()) return Err_text("Image buffer is smaller than its dimensions");
  RgbaRows rows{image.width, {}};
  // An image without columns still has its height for the header's own error.
  rows.rows.resize(image.height, image.pixels.data());
  if (image.width != 0)
    for (uint32_t y = 0; y < image.height; ++y) rows.rows[y] = image.row(y);
  return encode_png(rows, options);
}

}  // namespace qv::image
