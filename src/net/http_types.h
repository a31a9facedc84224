#pragma once
// Requests, replies and failures of the HTTP client. A failure carries its
// stage only; the words shown to users are built from the stage here, never
// from the transport library's own texts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qv::net {

enum class Method { Get, Post };

// One text field of a multipart/form-data body: only a name, no file name and
// no content type. The value is shared so a large field is not copied per
// attempt.
struct FormField {
  std::string name;
  std::shared_ptr<const std::string> value;
};

// Takes a 2xx body as it arrives instead of keeping it in the reply. Both run
// on the network thread: start once the final reply's headers are in (with the
// announced length, when there is one), write for each chunk. Either returning
// false aborts the transfer, which then ends with Response::body_failed.
struct BodySink {
  std::function<bool(std::optional<uint64_t> length)> start;
  std::function<bool(std::string_view chunk)> write;
};

inline constexpr size_t kDefaultMaxBody = 8u * 1024 * 1024;
inline constexpr size_t kDefaultMaxErrorBody = 64u * 1024;

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // A multipart/form-data body when not empty.
  std::vector<FormField> form;
  // Otherwise a raw body with its content type (for example JSON).
  std::shared_ptr<const std::string> body;
  std::string content_type;
  // A 2xx body longer than this fails to read.
  size_t max_body = kDefaultMaxBody;
  // Any other reply keeps at most this much of its body.
  size_t max_error_body = kDefaultMaxErrorBody;
  // Streams the 2xx body there; max_body still caps it.
  std::shared_ptr<BodySink> sink;
  // Refuses plain http, for the first URL and every redirect.
  bool https_only = false;
};

struct Response {
  long status = 0;
  std::string content_type;  // of the final reply, as sent; may be empty
  std::string body;          // raw bytes
  // The headers arrived but the body could not be read whole (time-out,
  // broken connection, short body, over max_body).
  bool body_failed = false;
  // A non-2xx body was cut at max_error_body.
  bool body_truncated = false;
  bool success() const { return status >= 200 && status <= 299; }
};

enum class FailureKind {
  Builder,   // the client or the request could not be set up (bad URL, ...)
  Connect,   // no connection could be made (refused, unreachable, TLS refused)
  Timeout,   // the whole-request time-out passed before a reply arrived
  Send,      // any other failure while sending or waiting for the reply
  Redirect,  // following a redirect failed (loop, refused scheme)
  Body,      // a body could not be read
  Decode,    // a body is not what the caller expected
};

struct Failure {
  FailureKind kind = FailureKind::Send;
  std::string url;  // the request's URL, for the stages that name it
};

// "builder error", "error sending request for url (...)", ...
std::string describe(const Failure& failure);
// The words of a stage that names no URL.
std::string describe(FailureKind kind);

using Outcome = std::variant<Response, Failure>;

}  // namespace qv::net
