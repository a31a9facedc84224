#pragma once
// The built pages (web/dist), compiled into the executable.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::assets {

struct Asset {
  std::string_view path;  // relative to the dist root, "index.html"
  std::span<const uint8_t> bytes;
  std::string_view content_type;
};

// path is relative to the dist root, without a leading slash or query.
std::optional<Asset> find(std::string_view path);
// Every embedded file, in path order.
std::span<const Asset> all();
// The Content-Type served for a file name, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace qv::assets
