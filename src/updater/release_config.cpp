/*
 * Fills an UpdaterConfig from the build's feed and key macros, the given version, the starting
 * executable and the curl transport. With automation on, environment variables replace the feed or
 * the key, or add a CA file.
 */
#include "updater/release_config.h"

#include <cstdlib>

#include "base/start_executable.h"

#ifndef QV_UPDATE_FEED
#define QV_UPDATE_FEED ""
#endif
#ifndef QV_UPDATE_PUBLIC_KEY
#define QV_UPDATE_PUBLIC_KEY ""
#endif

namespace qv::updater {
namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so it leaves the built-in value in place.
  return v && v[0] ? v : nullptr;
}

}  // namespace

UpdaterConfig release_config(bool automation, std::string current_version) {
  UpdaterConfig c;
  c.endpoint = QV_UPDATE_FEED;
  c.public_key = QV_UPDATE_PUBLIC_KEY;
  c.current_version = std::move(current_version);
  c.executable = start_executable();
  c.transport = net::curl_transport();
  if (automation) {
    if (const char* v = env("QUORVANE_UPDATE_FEED")) c.endpoint = v;
    if (const char* v = env("QUORVANE_UPDATE_PUBLIC_KEY")) c.public_key = v;
    if (const char* v = env("QUORVANE_UPDATE_CA_FILE")) c.ca_file = v;
  }
  return c;
}

}  // namespace qv::updater
