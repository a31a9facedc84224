/*
 * Builds an UploadConfig from its built-in defaults and replaces a field only when its environment
 * variable is set and non-empty. Time-outs are taken only as whole, positive millisecond counts,
 * and any other text leaves the default in place.
 */
#include "upload/upload_config.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace qv::upload {
namespace {

std::optional<std::chrono::milliseconds> millis(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  long long ms = 0;
  auto [end, ec] = std::from_chars(v, v + std::strlen(v), ms);
  // The whole text must be digits: "1500" gives 1500 ms, while "1500ms" stops at the 'm', and "0",
  // "-5" or a number too large for long long are refused.
  if (ec != std::errc() || *end != '\0' || ms <= 0) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

}  // namespace

UploadConfig UploadConfig::from_environment() {
  UploadConfig c;
  if (const char* e = std::getenv("QUORVANE_UPLOAD_ENDPOINT"); e && *e) c.endpoint = e;
  if (const char* ca = std::getenv("QUORVANE_UPLOAD_CA_FILE"); ca && *ca) c.ca_file = ca;
  if (auto t = millis("QUORVANE_UPLOAD_TIMEOUT_MS")) c.upload_timeout = *t;
  if (auto t = millis("QUORVANE_DELETE_TIMEOUT_MS")) c.delete_timeout = *t;
  return c;
}

}  // namespace qv::upload
