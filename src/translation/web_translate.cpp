/*
 * Translates text with one GET to the configured web host and turns every outcome into a
 * TranslationResult. translate_with_web_endpoint maps the target with web_target_code, builds a
 * fresh client from the context's transport, sends the URL from web_request_url and passes the
 * reply to read_reply. read_reply checks status and body before read_web_reply extracts text and
 * source from either reply shape. Failures before a usable reply keep the caller's target; status
 * and empty-result failures carry the mapped one.
 */
#include "translation/web_translate.h"

#include <memory>

#include "translation/failure_code.h"
#include "translation/form_encode.h"
#include "upload/strict_json.h"

namespace qv::translation {
namespace {

constexpr const char* kProvider = "google";

// A failure before a usable reply: the code is the text's head, and the
// target stays as the caller gave it.
TranslationResult failure_text(const std::string& target, std::string text) {
  std::string code = failure_code(text);
  return failed_result(kProvider, target, std::move(text), std::move(code));
}

// Timeouts and connection failures become bare codes; any other kind keeps its description after a
// NETWORK_ERROR prefix.
std::string send_failure_text(const net::Failure& failure) {
  switch (failure.kind) {
    case net::FailureKind::Timeout: return "TIMEOUT";
    case net::FailureKind::Connect: return "CONNECTION_FAILED";
    default: return "NETWORK_ERROR: " + net::describe(failure);
  }
}

TranslationResult read_reply(const net::Response& response, const std::string& target, const std::string& mapped) {
  // Checked before the general status test, which would otherwise report a 429 as SERVER_ERROR.
  if (response.status == 429)
    return failed_result(kProvider, mapped, "Rate limited. Please wait a moment and try again.", "RATE_LIMIT");
  if (!response.success())
    return failed_result(kProvider, mapped, "Google Translate returned status " + std::to_string(response.status),
                         "SERVER_ERROR");
  // From here on, failures go through failure_text with the caller's target: for target "zh-Hans"
  // a 429 reports targetLang "zh-CN", but a parse failure reports "zh-Hans".
  if (response.body_failed) return failure_text(target, "PARSE_ERROR: " + net::describe(net::FailureKind::Body));
  auto parsed = upload::parse_strict_json(response.body, [](std::string_view, std::string_view) { return false; });
  if (!parsed) return failure_text(target, "PARSE_ERROR: " + net::describe(net::FailureKind::Decode));
  WebReply reply = read_web_reply(*parsed);
  // Either shape with no usable pieces yields empty text; the source found, if any, is still
  // reported.
  if (reply.text.empty()) {
    TranslationResult r = failed_result(kProvider, mapped, "Empty translation result", "EMPTY_RESULT");
    r.source_lang = std::move(reply.source);
    return r;
  }
  TranslationResult r;
  r.success = true;
  r.translated_text = std::move(reply.text);
  r.source_lang = std::move(reply.source);
  r.target_lang = mapped;
  r.provider = kProvider;
  return r;
}

bool starts_with_string(const Json& v) { return v.is_array() && !v.empty() && v[0].is_string(); }

}  // namespace

// Any other code passes through unchanged, e.g. "de" stays "de".
std::string web_target_code(const std::string& target) {
  if (target == "zh-Hans") return "zh-CN";
  if (target == "zh-Hant") return "zh-TW";
  return target;
}

std::string web_request_url(const TranslationConfig& config, std::string_view text, std::string_view target) {
  return "https://" + config.web_host + "/translate_a/single?" +
         form_query({{"client", "gtx"},
                     {"sl", "auto"},
                     {"tl", std::string(target)},
                     {"dt", "t"},
                     {"dj", "1"},
                     {"q", std::string(text)}});
}

// Text and source are each looked up in both shapes independently, and entries of the wrong type
// are skipped. Example: {"sentences":[{"trans":"Hola "},{"trans":"mundo"}],"src":"en"} gives text
// "Hola mundo" and source "en"; [[["Hola","Hello"]],["en"]] gives text "Hola" and source "en".
WebReply read_web_reply(const Json& reply) {
  WebReply out;
  if (reply.is_object() && reply.contains("sentences") && reply["sentences"].is_array()) {
    for (const auto& sentence : reply["sentences"])
      if (sentence.is_object() && sentence.contains("trans") && sentence["trans"].is_string())
        out.text += sentence["trans"].get_ref<const std::string&>();
  } else if (reply.is_array() && !reply.empty() && reply[0].is_array()) {
    for (const auto& part : reply[0])
      if (starts_with_string(part)) out.text += part[0].get_ref<const std::string&>();
  }
  if (reply.is_object() && reply.contains("src") && reply["src"].is_string()) {
    out.source = reply["src"].get<std::string>();
  } else if (reply.is_array() && reply.size() >= 2 && starts_with_string(reply[1])) {
    out.source = reply[1][0].get<std::string>();
  }
  return out;
}

void translate_with_web_endpoint(const TranslationContext& context, std::string text, std::string target,
                                 std::function<void(TranslationResult)> done) {
  std::string mapped = web_target_code(target);
  net::ClientConfig client_config;
  client_config.user_agent = kWebUserAgent;
  client_config.timeout = context.config.web_timeout;
  client_config.ca_file = context.config.ca_file;
  auto client = context.transport->build(client_config);
  // A build failure calls done inline, before any request is sent.
  if (!client.ok()) return done(failure_text(target, "Failed to create HTTP client: " + net::describe(client.error())));

  net::Request request;
  request.method = net::Method::Get;
  request.url = web_request_url(context.config, text, mapped);
  request.https_only = true;
  // The callback captures its own copy of keep, tying the client handle to the pending request
  // after this function returns.
  auto keep = std::move(client).value();
  keep->send(std::move(request), [keep, target = std::move(target), mapped = std::move(mapped),
                                  done = std::move(done)](net::Outcome outcome) {
    // A transport failure reports the caller's target, unmapped.
    if (auto* failure = std::get_if<net::Failure>(&outcome)) return done(failure_text(target, send_failure_text(*failure)));
    done(read_reply(std::get<net::Response>(outcome), target, mapped));
  });
}

}  // namespace qv::translation
