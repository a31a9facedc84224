#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <thread>

#include "image/png.h"

namespace qv::image {
namespace {

// Rows per deflate strip below which splitting the image does not pay.
constexpr uint32_t kMinStripRows = 64;
constexpr unsigned kMaxStrips = 8;

// One horizontal strip of the image as raw deflate data that ends on a byte
// boundary (a sync flush), so strips concatenate into one valid stream; the
// last strip ends the stream. Each row is preceded by filter type 0.
struct Strip {
  uint32_t first_row = 0;
  uint32_t rows = 0;
  bool last = false;
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t raw_length = 0;
  bool ok = false;
};

void compress_strip(const RgbaImage& image, Strip& strip) {
  size_t row_bytes = size_t(image.width) * 4;
  std::vector<uint8_t> raw((row_bytes + 1) * strip.rows);
  for (uint32_t r = 0; r < strip.rows; ++r) {
    uint8_t* line = raw.data() + r * (row_bytes + 1);
    line[0] = 0;
    std::memcpy(line + 1, image.row(strip.first_row + r), row_bytes);
  }
  strip.raw_length = raw.size();
  strip.adler = adler32(adler32(0, nullptr, 0), raw.data(), uInt(raw.size()));

  if (raw.size() > (size_t(1) << 31)) return;  // beyond one zlib call; never a screen
  z_stream zs{};
  if (deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  strip.deflated.resize(deflateBound(&zs, raw.size()) + 16);
  zs.next_in = raw.data();
  zs.avail_in = uInt(raw.size());
  zs.next_out = strip.deflated.data();
  zs.avail_out = uInt(strip.deflated.size());
  int rc = deflate(&zs, strip.last ? Z_FINISH : Z_SYNC_FLUSH);
  strip.ok = strip.last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0);
  strip.deflated.resize(zs.total_out);
  deflateEnd(&zs);
}

std::vector<Strip> compress_strips(const RgbaImage& image) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  unsigned n = std::clamp(image.height / kMinStripRows, 1u, std::min(cores, kMaxStrips));
  std::vector<Strip> strips(n);
  uint32_t per = image.height / n;
  for (unsigned i = 0; i < n; ++i) {
    strips[i].first_row = i * per;
    strips[i].rows = i + 1 == n ? image.height - i * per : per;
    strips[i].last = i + 1 == n;
  }
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < n; ++i) helpers.emplace_back(compress_strip, std::cref(image), std::ref(strips[i]));
  compress_strip(image, strips[0]);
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
bool write_png(Sink& sink, const RgbaImage& image, std::vector<Strip>* strips) {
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
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (strips) {
    uLong adler = adler32(0, nullptr, 0);
    for (size_t i = 0; i < strips->size(); ++i) {
      Strip& s = (*strips)[i];
      adler = i == 0 ? s.adler : adler32_combine(adler, s.adler, z_off_t(s.raw_length));
      std::vector<uint8_t>& data = s.deflated;
      // The zlib header (deflate, 32K window, fastest level) and trailer.
      if (i == 0) data.insert(data.begin(), {0x78, 0x01});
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

Result<std::vector<uint8_t>> encode_png(const RgbaImage& image) {
  if (!image.complete()) return Err_text("Image buffer is smaller than its dimensions");
  std::vector<uint8_t> out;
  out.reserve(size_t(image.width) * image.height * 4 + 1024);
  Sink sink{&out, {}};
  if (image.empty()) {
    // libpng refuses the header with its own text.
    if (!write_png(sink, image, nullptr)) return Err{std::move(sink.error)};
    return Err_text("PNG image has no pixels");
  }
  std::vector<Strip> strips = compress_strips(image);
  for (const auto& s : strips)
    if (!s.ok) return Err_text("PNG compression failed");
  if (!write_png(sink, image, &strips)) return Err{std::move(sink.error)};
  return out;
}

}  // namespace qv::image
