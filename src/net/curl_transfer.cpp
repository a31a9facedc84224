/*
 * Sets up and runs one HTTP request through libcurl's easy interface. create checks the URL and
 * sets the options, headers and body (a multipart form read through callbacks, or raw POST data),
 * and registers the CurlTransfer itself as the data pointer for libcurl's callbacks. During the
 * transfer, on_header tracks the status and key headers of each reply, and on_body collects or
 * streams the body within its limits. Afterwards outcome turns the final CURLcode and that state
 * into a Response or a classified Failure, and finish passes it once to the done callback. libcurl
 * holds raw pointers to the object and its field sources, so these must live as long as the easy
 * handle is used.
 */
#include "net/curl_transfer.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace qv::net {
namespace {

// prefix must already be lower case, since only the text is lowered; "Content-Type:" matches
// "content-type:".
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Spaces and tabs are stripped at both ends, and CR and LF only at the end, where header lines
// finish.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// These are the redirect statuses that libcurl follows; together with a Location header, they mark
// a reply as not final.
bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Classifies a failed transfer that never produced a final reply. A timeout and connection or TLS
// errors keep their own kinds, too many redirects is Redirect, and local setup errors are Builder.
// Everything else is Send.
FailureKind kind_before_reply(CURLcode code, long redirects) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return FailureKind::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return FailureKind::Connect;
    case CURLE_TOO_MANY_REDIRECTS: return FailureKind::Redirect;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      // The first URL was checked before sending, so these come from a
      // Location header.
      return redirects > 0 ? FailureKind::Redirect : FailureKind::Builder;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_SSL_CACERT_BADFILE:
      return FailureKind::Builder;
    default: return FailureKind::Send;
  }
}

}  // namespace

Result<std::unique_ptr<CurlTransfer>, Failure> CurlTransfer::create(const ClientConfig& config, Request request,
                                                                   Client::Done done) {
  // The object exists before any check, so each early Err return frees the handles made so far
  // through the destructor.
  std::unique_ptr<CurlTransfer> t(new CurlTransfer());
  t->request_ = std::move(request);
  t->done_ = std::move(done);
  // Every setup failure is reported as Builder with the URL as given.
  const Failure builder{FailureKind::Builder, t->request_.url};

  // Strict parsing: an absolute http or https URL, no scheme guessing.
  t->url_ = curl_url();
  if (!t->url_ || curl_url_set(t->url_, CURLUPART_URL, t->request_.url.c_str(), 0) != CURLUE_OK) return Err{builder};
  char* scheme = nullptr;
  if (curl_url_get(t->url_, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return Err{builder};
  std::string scheme_text = scheme;
  curl_free(scheme);
  // https is always allowed, and http only when the request is not https_only.
  if (scheme_text != "https" && (scheme_text != "http" || t->request_.https_only)) return Err{builder};
  char* host = nullptr;
  if (curl_url_get(t->url_, CURLUPART_HOST, &host, 0) != CURLUE_OK) return Err{builder};
  // A URL that parses but has an empty host is refused.
  bool empty_host = host[0] == '\0';
  curl_free(host);
  if (empty_host) return Err{builder};
  char* full = nullptr;
  if (curl_url_get(t->url_, CURLUPART_URL, &full, 0) != CURLUE_OK) return Err{builder};
  // url_text_ holds libcurl's rendering of the parsed URL, which later failures report.
  t->url_text_ = full;
  curl_free(full);

  t->easy_ = curl_easy_init();
  if (!t->easy_) return Err{builder};
  CURL* e = t->easy_;
  bool ok = true;
  // Each option call updates ok, so after a failure the rest are still set and a single check at
  // the end catches it.
  auto set = [&](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_CURLU, t->url_));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, config.user_agent.c_str()));
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(config.timeout.count())));
  // A connect timeout of zero or less leaves libcurl's default.
  if (config.connect_timeout.count() > 0)
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count())));
  // The transfer is aborted once it runs below 1 byte per second for stall_after.count() seconds.
  if (config.stall_after.count() > 0) {
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.stall_after.count())));
  }
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t->request_.https_only ? "https" : "http,https"));
  // Never from https down to http.
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme_text == "https" ? "https" : "http,https"));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  // A configured CA file replaces the CA directory, so only that file's certificates are used.
  if (config.ca_file) {
    set(curl_easy_setopt(e, CURLOPT_CAINFO, config.ca_file->c_str()));
    set(curl_easy_setopt(e, CURLOPT_CAPATH, nullptr));
  }
  set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::on_header));
  set(curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get()));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::on_body));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));

  // No "Expect: 100-continue": its wait only delays the body.
  t->headers_ = curl_slist_append(t->headers_, "Expect:");
  // Each request header is sent as "name: value".
  for (const auto& [name, value] : t->request_.headers)
    t->headers_ = curl_slist_append(t->headers_, (name + ": " + value).c_str());
  const Request& r = t->request_;
  // The Content-Type is added only for a raw POST body, since the multipart form sets its own
  // type.
  if (r.method == Method::Post && r.form.empty() && !r.content_type.empty())
    t->headers_ = curl_slist_append(t->headers_, ("Content-Type: " + r.content_type).c_str());
  // curl_slist_append returns null when it fails.
  if (!t->headers_) return Err{builder};
  set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers_));

  if (r.method == Method::Get) {
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  } else if (!r.form.empty()) {
    // A fresh mime per transfer: a new random boundary every time.
    t->mime_ = curl_mime_init(e);
    if (!t->mime_) return Err{builder};
    for (const auto& field : r.form) {
      curl_mimepart* part = curl_mime_addpart(t->mime_);
      if (!part) return Err{builder};
      set(curl_mime_name(part, field.name.c_str()));
      // sources_ owns each field source, so it outlives libcurl's reads. A field with no value is
      // sent as an empty string.
      auto source = std::make_unique<FieldSource>();
      source->value = field.value ? field.value : std::make_shared<const std::string>();
      set(curl_mime_data_cb(part, static_cast<curl_off_t>(source->value->size()), &CurlTransfer::on_field_read,
                            &CurlTransfer::on_field_seek, nullptr, source.get()));
      t->sources_.push_back(std::move(source));
    }
    set(curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime_));
  } else {
    static const char kEmpty[] = "";
    // POSTFIELDS does not copy the data, so the body must stay alive in request_ until the
    // transfer ends. With no body, zero bytes are sent from a static empty string.
    const char* data = r.body ? r.body->data() : kEmpty;
    curl_off_t size = r.body ? static_cast<curl_off_t>(r.body->size()) : 0;
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, size));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, data));
  }
  if (!ok) return Err{builder};
  return t;
}

// The easy handle is cleaned up first, since it refers to the mime, the header list and the URL
// handle.
CurlTransfer::~CurlTransfer() {
  if (easy_) curl_easy_cleanup(easy_);
  if (mime_) curl_mime_free(mime_);
  if (headers_) curl_slist_free_all(headers_);
  if (url_) curl_url_cleanup(url_);
}

size_t CurlTransfer::on_header(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  std::string_view line(data, size * count);
  // A status line starts a new reply, for example after a 100 Continue or a followed 302, so only
  // the last reply's headers count. The status is taken from the digits after the first space:
  // "HTTP/2 404" gives 404.
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply (after an interim reply or a redirect) starts over.
    t->status_ = 0;
    t->content_type_.clear();
    t->location_ = false;
    t->final_headers_ = false;
    t->content_length_.reset();
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      long status = 0;
      for (size_t i = space + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        status = status * 10 + (line[i] - '0');
      t->status_ = status;
    }
  } else if (starts_with_nocase(line, "content-type:")) {
    t->content_type_ = std::string(trim(line.substr(13)));
  } else if (starts_with_nocase(line, "location:")) {
    t->location_ = !trim(line.substr(9)).empty();
  } else if (starts_with_nocase(line, "content-length:")) {
    auto digits = trim(line.substr(15));
    uint64_t n = 0;
    // At most 19 digits keeps n within uint64_t. Any non-digit makes ok false, and the header is
    // then ignored.
    bool ok = !digits.empty() && digits.size() <= 19;
    for (char c : digits) {
      ok = ok && std::isdigit(static_cast<unsigned char>(c));
      n = n * 10 + uint64_t(c - '0');
    }
    if (ok) t->content_length_ = n;
  } else if (trim(line).empty()) {
    t->final_headers_ = t->status_ >= 200 && !(is_followed_redirect(t->status_) && t->location_);
    if (t->final_headers_ && t->streams()) {
      // Returning fewer bytes than given makes libcurl abort the transfer. This happens when the
      // sink's start refuses, or when the announced length exceeds max_body.
      if (t->request_.sink->start && !t->request_.sink->start(t->content_length_)) {
        t->sink_refused_ = true;
        return 0;
      }
      if (t->content_length_ && *t->content_length_ > t->request_.max_body) {
        t->over_limit_ = true;
        return 0;
      }
    }
  }
  return size * count;
}

size_t CurlTransfer::on_body(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  size_t n = size * count;
  if (t->streams()) {
    // The limit is checked before writing, so the sink never receives more than max_body bytes.
    if (t->streamed_ + n > t->request_.max_body) {
      t->over_limit_ = true;
      return 0;
    }
    t->streamed_ += n;
    if (!t->request_.sink->write(std::string_view(data, n))) {
      t->sink_refused_ = true;
      return 0;
    }
    return n;
  }
  // A 2xx body is kept whole up to max_body. Bodies of other statuses keep only their first
  // max_error_body bytes.
  if (t->status_ >= 200 && t->status_ <= 299) {
    if (t->body_.size() + n > t->request_.max_body) {
      t->over_limit_ = true;
      return 0;  // aborts the transfer
    }
    t->body_.append(data, n);
    return n;
  }
  // For example, with max_error_body 100 and 80 bytes held, room is 20. A 50-byte piece then
  // appends 20 bytes, sets truncated_ and aborts.
  size_t room = t->request_.max_error_body - std::min(t->body_.size(), t->request_.max_error_body);
  if (n > room) {
    t->body_.append(data, room);
    t->truncated_ = true;
    return 0;
  }
  t->body_.append(data, n);
  return n;
}

size_t CurlTransfer::on_field_read(char* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<FieldSource*>(source);
  // Copies at most the bytes that remain; returning 0 at the end tells libcurl the field is
  // finished.
  size_t n = std::min(size * count, s->value->size() - s->offset);
  std::memcpy(out, s->value->data() + s->offset, n);
  s->offset += n;
  return n;
}

int CurlTransfer::on_field_seek(void* source, curl_off_t offset, int origin) {
  auto* s = static_cast<FieldSource*>(source);
  // Only absolute seeks inside the value are accepted, which lets libcurl rewind a field to send
  // it again.
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > s->value->size()) return CURL_SEEKFUNC_FAIL;
  s->offset = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

Outcome CurlTransfer::outcome(CURLcode code) {
  // Once a final reply's headers were seen, or the transfer succeeded, the result is a Response
  // even if the body failed; the failure is shown by its flags.
  if (final_headers_ || code == CURLE_OK) {
    Response response;
    response.status = status_;
    // On success, the status comes from libcurl rather than from the parsed status line.
    if (code == CURLE_OK) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
    response.content_type = content_type_;
    // truncated_ takes precedence because the abort it caused also leaves a non-OK code.
    if (truncated_) {
      response.body_truncated = true;
    } else if (code != CURLE_OK || over_limit_ || sink_refused_) {
      response.body_failed = true;
    }
    response.body = std::move(body_);
    return response;
  }
  // Without a final reply, the failure is classified from the code and the number of redirects
  // followed.
  long redirects = 0;
  curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
  return Failure{kind_before_reply(code, redirects), url_text_};
}

void CurlTransfer::finish(CURLcode code) {
  // done_ is moved out first, so a second finish finds it empty, and outcome runs only when there
  // is a callback to receive it.
  auto done = std::move(done_);
  if (done) done(outcome(code));
}

}  // namespace qv::net
