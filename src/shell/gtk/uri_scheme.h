#pragma once
// The `app` scheme (origin app://localhost): the embedded pages, and binary
// resources the core puts in the store, each with its Content-Type and the
// content security policy as response headers.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace qv::shell::gtk {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost";
// Files of the asset scope are served below this path.
inline constexpr std::string_view kAssetPrefix = "asset/";

class SchemeResources final : public ResourceStore {
 public:
  void put(const std::string& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
           const std::string& content_type) override;
  void remove(const std::string& path) override;

  struct Item {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string content_type;
  };
  std::optional<Item> get(const std::string& path) const;

  void allow_dir(const std::filesystem::path& dir);
  // The canonical path of a regular file below an allowed folder.
  std::optional<std::filesystem::path> asset_file(const std::string& absolute) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Item> items_;
  std::vector<std::filesystem::path> asset_dirs_;
};

// Registers the scheme on the context; resources must outlive it.
void register_app_scheme(WebKitWebContext* context, SchemeResources* resources);

// "index.html" → "app://localhost/index.html"; app:// URLs and about:blank pass.
std::optional<std::string> page_url(const std::string& page);

}  // namespace qv::shell::gtk
