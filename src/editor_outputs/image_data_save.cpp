#include "editor_outputs/image_data_save.h"

#include "editor_outputs/save_file.h"
#include "editor_outputs/webp_convert.h"

namespace qv::editor_outputs {
namespace {

// The bytes a padded Base64 text holds, known before decoding it.
std::size_t decoded_size(const std::string& text) {
  std::size_t pad = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && pad < 2; ++it) ++pad;
  return text.size() / 4 * 3 - (text.size() % 4 == 0 ? pad : 0);
}

}  // namespace

Result<std::string> save_image_data(const ImageDataSave& request) {
  // An oversized file is refused before anything is decoded, as save_file
  // refuses it before anything is written.
  if (!request.webp_quality && decoded_size(request.image_base64) > kMaxSaveBytes)
    return Err{oversize_text(decoded_size(request.image_base64))};
  auto bytes = decode_image_base64(request.image_base64);
  if (!bytes.ok()) return Err{std::move(bytes).error()};
  if (request.webp_quality) {
    bytes = png_to_webp(std::move(*bytes), *request.webp_quality);
    if (!bytes.ok()) return Err{std::move(bytes).error()};
  }
  if (bytes->size() > kMaxSaveBytes) return Err{oversize_text(bytes->size())};
  return save_file(request.path, *bytes, SaveOptions{.no_replace = request.no_replace});
}

}  // namespace qv::editor_outputs
