#pragma once
// The real services of uploading: the libcurl transport, the endpoint and
// time-outs from the environment, the image host's key from the secret store
// and the local data folder.

#include <memory>

#include "upload/upload_services.h"

namespace qv::app {

std::shared_ptr<upload::UploadServices> process_upload_services();

}  // namespace qv::app
