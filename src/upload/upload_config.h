#pragma once
// Where uploads go and how long they may take. The defaults are the image
// host's public API; the environment can point them elsewhere (the tests use a
// loopback host with its own CA and short time-outs).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::upload {

inline constexpr const char* kUserAgent = "Quorvane/1.0";
// The keyring item that holds the image host's API key.
inline constexpr const char* kImageHostKeyAccount = "imgbb-api-key";

struct UploadConfig {
  std::string endpoint = "https://api.imgbb.com/1/upload";
  std::chrono::milliseconds upload_timeout{60000};
  std::chrono::milliseconds delete_timeout{30000};
  // Trust this CA bundle instead of the system store.
  std::optional<std::filesystem::path> ca_file;

  // QUORVANE_UPLOAD_ENDPOINT, QUORVANE_UPLOAD_CA_FILE,
  // QUORVANE_UPLOAD_TIMEOUT_MS, QUORVANE_DELETE_TIMEOUT_MS.
  static UploadConfig from_environment();
};

}  // namespace qv::upload
