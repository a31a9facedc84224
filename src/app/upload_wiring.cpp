#include "app/upload_wiring.h"

#include "net/http_client.h"
#include "platform/paths.h"
#include "platform/secret_store.h"

namespace qv::app {
namespace {

// The image host's key lives in the keyring as an item of its own; without
// one (or without a keyring) the key field goes out empty and the host's
// refusal tells the user.
std::string image_host_key() {
  auto store = platform::secret_store();
  if (!store) return {};
  auto key = store->read(upload::kImageHostKeyAccount);
  return key.ok() && *key ? **key : std::string();
}

}  // namespace

std::shared_ptr<upload::UploadServices> process_upload_services() {
  auto s = std::make_shared<upload::UploadServices>();
  s->transport = net::curl_transport();
  s->config = upload::UploadConfig::from_environment();
  s->api_key = image_host_key;
  s->data_dir = [] { return platform::app_local_data_dir(); };
  s->unix_seconds = upload::system_unix_seconds;
  return s;
}

}  // namespace qv::app
