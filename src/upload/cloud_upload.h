#pragma once
// Uploading one Base64 image to the image host with up to three attempts, and
// asking the host to delete an upload. Both run on the HTTP client's network
// thread once started: no caller thread waits for the network or the waits
// between attempts.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "net/http_client.h"
#include "upload/upload_config.h"
#include "upload/upload_record.h"

namespace qv::upload {

// The image host's API key; "" when none is stored. May block (it asks the
// session's secret store).
using ApiKeyLookup = std::function<std::string()>;

struct UploadContext {
  std::shared_ptr<net::Transport> transport;
  UploadConfig config;
  ApiKeyLookup api_key;
  // Runs work that may block, off the caller's thread.
  std::function<void(std::function<void()>)> run_blocking;
  std::function<uint64_t()> unix_seconds;
  // "upload-progress" payloads.
  std::function<void(const Json&)> progress;
};

// The size and provider checks, in this order; the error text when refused.
std::optional<std::string> refuse_upload(size_t base64_length, const std::string& provider);

// Sends the progress events and calls done once, after the last event.
void upload_to_cloud(const UploadContext& context, std::string base64_data, std::string provider,
                     std::function<void(Result<UploadRecord>)> done);

// One GET of the deletion link; no events, no retries.
void delete_cloud_upload(const UploadContext& context, std::string delete_hash, std::string provider,
                         std::function<void(Status)> done);

// "ImgBB error <code> <reason>: <body text>".
std::string status_error(const net::Response& response);

}  // namespace qv::upload
