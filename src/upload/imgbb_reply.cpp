/*
 * Reads the host's upload reply into url, delete URL and success flag, and rejects any body that
 * lacks them, gives them the wrong types or repeats one of them.
 */
#include "upload/imgbb_reply.h"

#include "upload/strict_json.h"

namespace qv::upload {

std::optional<ImgbbData> read_imgbb_data(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto url = value.find("url");
  auto del = value.find("delete_url");
  if (url == value.end() || !url->is_string() || del == value.end() || !del->is_string()) return std::nullopt;
  return ImgbbData{url->get<std::string>(), del->get<std::string>()};
}

std::optional<ImgbbResponse> read_imgbb_response(std::string_view body) {
  // Only the root's data and success and the inner url and delete_url are checked for repeats;
  // other keys may appear twice.
  auto listed = [](std::string_view path, std::string_view key) {
    if (path.empty()) return key == "data" || key == "success";
    if (path == "/data") return key == "url" || key == "delete_url";
    return false;
  };
  auto value = parse_strict_json(body, listed);
  if (!value || !value->is_object()) return std::nullopt;
  auto success = value->find("success");
  auto data = value->find("data");
  // success must be present as a boolean even when false, so {"success": false} with no data is
  // not a reply.
  if (success == value->end() || !success->is_boolean() || data == value->end()) return std::nullopt;
  auto inner = read_imgbb_data(*data);
  if (!inner) return std::nullopt;
  return ImgbbResponse{std::move(*inner), success->get<bool>()};
}

}  // namespace qv::upload
