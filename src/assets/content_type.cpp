/*
 * Maps a path to the Content-Type served for it, judged only by the extension of its last segment.
 * The text after the last dot of that segment is lowercased and looked up in the fixed table. A
 * name with no dot, or an extension not in the table, gets application/octet-stream.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "assets/assets.h"

namespace qv::assets {

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain; charset=utf-8"},
      {"aif", "audio/aiff"},
      {"aiff", "audio/aiff"},
      {"gz", "application/gzip"},
      {"traineddata", "application/octet-stream"},
  }};
  // Only the last segment is searched for a dot, so "dir.d/noext" has no extension rather than
  // "d/noext".
  auto slash = path.find_last_of('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The last dot decides, so "eng.traineddata.gz" is served as application/gzip. A trailing dot
  // leaves an empty extension, which matches nothing.
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // A lowercase copy lets "style.CSS" match the "css" entry.
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

}  // namespace qv::assets
