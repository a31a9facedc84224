#pragma once
// One libcurl easy transfer: set up from a Request, filled by libcurl's
// callbacks, turned into an Outcome when the multi interface reports it done.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/http_client.h"

namespace qv::net {

class CurlTransfer {
 public:
  // Fails when the request cannot be built (an unusable URL above all);
  // nothing is sent then.
  static Result<std::unique_ptr<CurlTransfer>, Failure> create(const ClientConfig& config, Request request,
                                                               Client::Done done);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* easy() const { return easy_; }
  // Builds the outcome from libcurl's result code and calls done.
  void finish(CURLcode code);

 private:
  struct FieldSource {
    std::shared_ptr<const std::string> value;
    size_t offset = 0;
  };
  CurlTransfer() = default;
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_body(char* data, size_t size, size_t count, void* self);
  static size_t on_field_read(char* out, size_t size, size_t count, void* source);
  static int on_field_seek(void* source, curl_off_t offset, int origin);
  Outcome outcome(CURLcode code);
  bool streams() const { return request_.sink && status_ >= 200 && status_ <= 299; }

  CURL* easy_ = nullptr;
  CURLU* url_ = nullptr;
  curl_mime* mime_ = nullptr;
  curl_slist* headers_ = nullptr;
  Request request_;
  Client::Done done_;
  std::string url_text_;
  std::vector<std::unique_ptr<FieldSource>> sources_;

  long status_ = 0;
  std::string content_type_;
  bool location_ = false;
  bool final_headers_ = false;
  std::optional<uint64_t> content_length_;
  bool sink_refused_ = false;
  std::string body_;
  size_t streamed_ = 0;
  bool over_limit_ = false;
  bool truncated_ = false;
};

}  // namespace qv::net
