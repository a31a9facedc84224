/*
 * Checks opener targets before anything is launched. Web URLs are checked by parsing the scheme
 * and authority by hand, and local paths by stat and lexical normalisation. Document paths are
 * also resolved through links, and launchers and executables are refused. file_uri then turns an
 * accepted absolute path into the percent-encoded URI that the launcher gets.
 */
#include "plugins/open_target.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qv::plugins {

namespace {
bool scheme_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }
std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

Result<std::string> checked_web_url(const std::string& url) {
  auto colon = url.find(':');
  bool has_scheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
  for (size_t i = 0; has_scheme && i < colon; ++i) has_scheme = scheme_char(url[i]);
  if (!has_scheme) return Err{std::string("Invalid URL: it has no scheme")};
  std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https")
    return Err{"Refusing to open a URL with the scheme \"" + scheme + "\": only http and https links are opened"};
  // Every byte of the whole URL is tested, so a space even in the path or fragment refuses it;
  // bytes 0x80 and above pass.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return Err{std::string("Invalid URL: it contains white space or control characters")};
  }
  if (url.compare(colon + 1, 2, "//") != 0) return Err{std::string("Invalid URL: it has no host")};
  auto host_start = colon + 3;
  auto host_end = url.find_first_of("/?#", host_start);
  std::string authority = url.substr(host_start, host_end == std::string::npos ? std::string::npos : host_end - host_start);
  auto at = authority.rfind('@');
  std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host[0] == ':') return Err{std::string("Invalid URL: it has no host")};
  return url;
}

Result<std::string> checked_local_path(const std::string& path) {
  if (path.empty()) return Err{std::string("No path given")};
  if (path.find('\0') != std::string::npos) return Err{std::string("Invalid path")};
  std::filesystem::path p(path);
  if (!p.is_absolute()) return Err{"Not an absolute path: " + path};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Err{"Path not found: " + path + " (" + std::strerror(errno) + ")"};
  std::string out = p.lexically_normal().string();
  // lexically_normal keeps a trailing separator, so "/a/b/" becomes "/a/b"; "/" alone is kept as
  // it is.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

Result<std::string> checked_document_path(const std::string& path) {
  auto checked = checked_local_path(path);
  if (!checked.ok()) return checked;
  // Judged by what a link points to, since that is what would be opened.
  std::error_code ec;
  auto target = std::filesystem::canonical(*checked, ec);
  if (ec) return Err{"Path not found: " + path + " (" + ec.message() + ")"};
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return Err{"Path not found: " + path + " (" + std::strerror(errno) + ")"};
  if (S_ISDIR(st.st_mode)) return checked;
  const auto is_launcher = [](const std::filesystem::path& p) { return lower(p.extension().string()) == ".desktop"; };
  if (is_launcher(*checked) || is_launcher(target))
    return Err{"Refusing to open " + path + ": it is an application launcher, not a document"};
  if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    return Err{"Refusing to open " + path + ": it is an executable program, not a document"};
  return checked;
}

std::string file_uri(const std::string& absolute_path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      // Any other byte becomes '%' and two upper-case hex digits, high nibble first: a space gives
      // "%20".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace qv::plugins
