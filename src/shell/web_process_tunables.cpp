/*
 * Adds glibc.malloc.hugetlb=1 to a colon-separated tunables text and keeps its existing items;
 * returns nullopt when any item's name before '=' is already that tunable, and an empty input
 * gives the pair alone.
 */
#include "shell/web_process_tunables.h"

namespace qv::shell {

std::optional<std::string> with_huge_page_tunable(std::string_view existing) {
  constexpr std::string_view kName = "glibc.malloc.hugetlb";
  // Tunables are name=value pairs separated by colons.
  for (std::string_view rest = existing; !rest.empty();) {
    auto end = rest.find(':');
    auto item = rest.substr(0, end);
    if (item.substr(0, item.find('=')) == kName) return std::nullopt;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out(existing);
  if (!out.empty()) out += ':';
  out += kName;
  out += "=1";
  return out;
}

}  // namespace qv::shell
