#pragma once
// The five commands of uploading and the upload history, all asynchronous.
// The upload and the deletion answer from the network thread when the host
// has replied; the history commands do their small file work inline.

#include "shell/request.h"

namespace qv::upload {

inline constexpr const char* kUploadProgressEvent = "upload-progress";

void upload_to_cloud_arm(shell::Request& request);
void delete_cloud_upload_arm(shell::Request& request);
void get_upload_history_arm(shell::Request& request);
void add_upload_history_arm(shell::Request& request);
void clear_upload_history_arm(shell::Request& request);

}  // namespace qv::upload
