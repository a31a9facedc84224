/*
 * Looks up embedded files by exact relative path, using a binary search over the generated table.
 */
#include <algorithm>

#include "assets/assets.h"
#include "assets/table.h"

namespace qv::assets {

std::span<const Asset> all() { return embedded_table(); }

std::optional<Asset> find(std::string_view path) {
  auto table = embedded_table();
  // lower_bound is correct only while the table stays sorted by path. A leading slash or any other
  // difference in the text fails the equality check below.
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const Asset& a, std::string_view p) { return a.path < p; });
  if (it == table.end() || it->path != path) return std::nullopt;
  return *it;
}

}  // namespace qv::assets
