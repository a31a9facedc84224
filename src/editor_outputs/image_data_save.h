#pragma once
// An exported image the page holds as Base64 (its canvas hands out data URLs),
// written as save_file writes bytes. Base64 crosses the bridge in a third of
// the text of a byte array, and the page neither decodes it nor writes the
// array; a PNG can be turned into WebP on the way, so WebP bytes never travel
// back to the page only to be sent again.

#include <optional>
#include <string>

#include "base/result.h"

namespace qv::editor_outputs {

struct ImageDataSave {
  std::string path;
  std::string image_base64;
  std::optional<float> webp_quality;  // set: the data is a PNG, written as WebP
  bool no_replace = false;
};

// save_file's reply and texts; the conversion's texts as convert_to_webp gives them.
Result<std::string> save_image_data(const ImageDataSave& request);

}  // namespace qv::editor_outputs
