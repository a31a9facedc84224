#include <png.h>

#include <csetjmp>
#include <cstring>

#include "image/png.h"

namespace qv::image {
namespace {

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

// Everything libpng touches lives in plain C data here, so the longjmp out of
// an error skips no destructor.
bool encode_rows(Sink& sink, const RgbaImage& image, png_bytep* rows) {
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
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  // Larger IDAT chunks: fewer zlib flushes and chunk headers per image.
  png_set_compression_buffer_size(png, 1 << 18);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<uint8_t>> encode_png(const RgbaImage& image) {
  if (!image.complete()) return Err_text("Image buffer is smaller than its dimensions");
  std::vector<uint8_t> out;
  out.reserve(size_t(image.width) * image.height * 4 + 1024);
  std::vector<png_bytep> rows(image.height);
  for (uint32_t y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.row(y));
  Sink sink{&out, {}};
  if (!encode_rows(sink, image, rows.data())) return Err{std::move(sink.error)};
  return out;
}

}  // namespace qv::image
