#include "app/upload_wiring.h"

#include "net/http_client.h"
#include "platform/paths.h"

namespace qv::app {

std::shared_ptr<upload::UploadServices> process_upload_services() {
  auto s = std::make_shared<upload::UploadServices>();
  s->transport = net::curl_transport();
  s->config = upload::UploadConfig::from_environment();
  s->api_key = [] { return std::string(); };
  s->data_dir = [] { return platform::app_local_data_dir(); };
  s->unix_seconds = upload::system_unix_seconds;
  return s;
}

}  // namespace qv::app
