#pragma once
// "plugin:updater|check" and "plugin:updater|download_and_install": the
// release feed read over HTTPS, the offered program downloaded beside the
// running one, its signature checked, and the file renamed into place.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "net/http_client.h"
#include "shell/plugin.h"

namespace qv::updater {

inline constexpr const char* kNotConfigured = "Updates are not configured for this build: no release feed is set";

struct UpdaterConfig {
  std::string endpoint;    // the release feed (https); empty: not configured
  std::string public_key;  // Base64 of the minisign public key file
  std::optional<std::filesystem::path> ca_file;  // trust only this CA
  std::string current_version;
  std::filesystem::path executable;  // the file an update replaces
  std::shared_ptr<net::Transport> transport;
  uint64_t max_feed_bytes = 1u << 20;
  uint64_t max_download_bytes = 512ull << 20;
  std::chrono::milliseconds connect_timeout{15000};
  std::chrono::seconds stall_after{30};
  std::chrono::milliseconds feed_timeout{30000};
  std::chrono::milliseconds download_timeout{std::chrono::minutes(30)};
};

std::unique_ptr<shell::Plugin> updater_plugin(UpdaterConfig config);

}  // namespace qv::updater
