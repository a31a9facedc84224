#pragma once
// What the upload commands use of the outside world. The application sets the
// process's services where it is wired; a test may manage its own on the app.

#include <cstdint>
#include <functional>
#include <memory>

#include "net/http_client.h"
#include "shell/app.h"
#include "upload/cloud_upload.h"
#include "upload/upload_config.h"
#include "upload/upload_history.h"

namespace qv::upload {

struct UploadServices {
  std::shared_ptr<net::Transport> transport;
  UploadConfig config;
  ApiKeyLookup api_key;
  DataDir data_dir;
  std::function<uint64_t()> unix_seconds;
};

void set_upload_services(std::shared_ptr<UploadServices> services);
// The app's managed services, else the process's; nullptr when neither.
std::shared_ptr<UploadServices> upload_services(const shell::App* app);

// Unix seconds of the system clock, 0 before 1970.
uint64_t system_unix_seconds();

}  // namespace qv::upload
