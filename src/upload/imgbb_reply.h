#pragma once
// The image host's reply to an upload: {"data": {"url", "delete_url"},
// "success"}, read strictly.

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace qv::upload {

struct ImgbbData {
  std::string url;
  std::string delete_url;
};

struct ImgbbResponse {
  ImgbbData data;
  bool success = false;
};

// nullopt when the body does not read as a reply.
std::optional<ImgbbData> read_imgbb_data(const Json& value);
std::optional<ImgbbResponse> read_imgbb_response(std::string_view body);

}  // namespace qv::upload
