/*
 * Appends the first filter extension to a save path when its file name carries none of the
 * filter's extensions.
 */
#include "plugins/save_name.h"

#include <algorithm>
#include <cctype>

namespace qv::plugins {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

std::string with_filter_extension(const std::string& path, const std::vector<std::string>& extensions) {
  if (extensions.empty() || extensions.front().empty()) return path;
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  // Only the text after the last dot of the file name counts, and a leading dot is no extension:
  // ".bashrc" with {"txt"} becomes ".bashrc.txt", while "a.TXT" with {"txt"} stays unchanged.
  if (dot != std::string::npos && dot > 0) {
    std::string ext = lower(name.substr(dot + 1));
    for (const auto& e : extensions)
      if (lower(e) == ext) return path;
  }
  return path + "." + extensions.front();
}

}  // namespace qv::plugins
