#pragma once
// Where the helper child puts the decoded image: the X11 backend leaves a
// detached selection owner behind; tests use a recording fake.

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "image/rgba_image.h"

namespace qv::clipboard {

class ImageClipboard {
 public:
  virtual ~ImageClipboard() = default;
  // Succeeds only once the image is really on the clipboard, offered as the
  // exact PNG bytes first and as an uncompressed bitmap second.
  virtual Status put(image::RgbaImage image, std::vector<uint8_t> png) = 0;
};

}  // namespace qv::clipboard
