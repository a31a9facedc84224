/*
 * Sends one chat-completions translation and turns the reply into a TranslationResult.
 * translate_with_ai builds the POST request and a client, checks the API key against the URL and
 * header rules, then hands both to an AiAttempts object. That object sends, reads the status, and
 * either finishes or schedules the next attempt on the client's timer. A 200 reply goes through
 * read_answer, which checks every choice and cleans the first one's content with clean_answer.
 * Provider failures become failed results with a code; only an unbuildable client or an unreadable
 * 200 reply reaches done as an error text.
 */
#include "translation/ai_translate.h"

#include <array>
#include <memory>

#include "net/reason_phrase.h"
#include "net/text_decode.h"
#include "net/url_parts.h"
#include "upload/strict_json.h"

namespace qv::translation {
namespace {

constexpr const char* kProvider = "ai";
// Attempt numbers run 0 to 2, and a retry follows only a status that retried_status accepts.
constexpr int kAttempts = 3;
// Base wait, doubled per attempt: 300 ms after attempt 0 and 600 ms after attempt 1.
constexpr std::chrono::milliseconds kBackoff{300};

// Looked up by exact, case-sensitive code, so a code not listed here reaches the prompt unchanged.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kLanguageNames = {{
    {"en", "English"}, {"es", "Spanish"}, {"fr", "French"}, {"de", "German"}, {"it", "Italian"},
    {"ja", "Japanese"}, {"ko", "Korean"}, {"ru", "Russian"}, {"pt-BR", "Portuguese (Brazilian)"},
    {"zh-Hant", "Chinese (Traditional)"}, {"ar", "Arabic"}, {"hi", "Hindi"}, {"th", "Thai"},
    {"vi", "Vietnamese"}, {"nl", "Dutch"}, {"pl", "Polish"}, {"sv", "Swedish"}, {"tr", "Turkish"},
    {"zh-Hans", "Chinese (Simplified)"},
}};

// Rate-limit and overload statuses; these are the only statuses decide retries.
bool retried_status(long status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 529;
}

// reqwest-style header values: no control bytes but tab, no DEL. A key with a
// line break would otherwise add headers of its own.
bool valid_header_value(std::string_view value) {
  // A key holding a carriage return or line feed is refused, while a tab passes.
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

// Why a key may not go to this URL, if it may not: over plain http only
// this machine may hear it.
std::optional<std::string> key_refusal(const std::string& url) {
  auto parts = net::parse_url(url);
  if (!parts || parts->scheme != "http" || net::is_loopback_host(parts->host)) return std::nullopt;
  return "refusing to send the API key over plain http to " + parts->host;
}

TranslationResult failed(const std::string& target, std::string error, std::string code) {
  return failed_result(kProvider, target, std::move(error), std::move(code));
}

// Maps the failure kind to a code: Timeout to TIMEOUT, Connect to CONNECTION_FAILED, and any other
// kind to NETWORK_ERROR.
TranslationResult transport_failure(const std::string& target, const net::Failure& failure) {
  std::string words = net::describe(failure);
  switch (failure.kind) {
    case net::FailureKind::Timeout: return failed(target, "Connection timeout: " + words, "TIMEOUT");
    case net::FailureKind::Connect:
      return failed(target, "Connection failed: " + words + ". Is the server running?", "CONNECTION_FAILED");
    default: return failed(target, "Network error: " + words, "NETWORK_ERROR");
  }
}

// The JSON reader's message for a text it cannot take.
std::string json_message(const std::string& text) {
  // Called only after the strict parser refused the text. If the ordinary parser throws, its
  // message explains the refusal; if it accepts the text, the fixed message names the rules the
  // strict parser keeps.
  try {
    Json parsed = Json::parse(text);
    if (!parsed.is_discarded()) return "nesting too deep or a field given twice";
  } catch (const Json::exception& e) {
    return e.what();
  }
  return "nesting too deep or a field given twice";
}

Result<TranslationResult> read_answer(const net::Response& response, const std::string& target) {
  // A body that failed to arrive is an error text, not a failed result.
  if (response.body_failed) return Err{net::describe(net::FailureKind::Body)};
  std::string text = net::decode_body_text(response.body, response.content_type);
  // The predicate names the three key paths read below: choices at the root, message in each
  // choice and content in each message.
  auto parsed = upload::parse_strict_json(text, [](std::string_view path, std::string_view key) {
    return (path.empty() && key == "choices") || (path == "/choices/*" && key == "message") ||
           (path == "/choices/*/message" && key == "content");
  });
  // For these errors failure_code would return PARSE_ERROR, the text before the first colon.
  if (!parsed) return Err{"PARSE_ERROR: Invalid response: " + json_message(text)};

  std::vector<Json> choices;
  std::string content;
  command::RecordReader reply(*parsed, "ChatCompletionResponse");
  reply.field("choices", choices);
  if (!reply.ok()) return Err{"PARSE_ERROR: Invalid response: " + reply.error()};
  // Every choice must be readable, as a typed reader of the whole reply would
  // demand; only the first one is used.
  for (size_t i = 0; i < choices.size(); ++i) {
    Json message;
    command::RecordReader choice(choices[i], "ChatChoice");
    choice.field("message", message);
    if (!choice.ok()) return Err{"PARSE_ERROR: Invalid response: " + choice.error()};
    std::string said;
    command::RecordReader body(message, "ChatMessageResponse");
    body.field("content", said);
    if (!body.ok()) return Err{"PARSE_ERROR: Invalid response: " + body.error()};
    if (i == 0) content = std::move(said);
  }
  // Checked after the loop, so zero choices is a failed EMPTY_RESULT and not a parse error.
  if (choices.empty()) return failed(target, "No translation in response", "EMPTY_RESULT");
  std::string cleaned = clean_answer(content);
  // Content that cleans to nothing, such as a bare code fence or an empty pair of quotes, also
  // counts as empty.
  if (cleaned.empty()) return failed(target, "AI returned empty translation", "EMPTY_RESULT");
  TranslationResult r;
  r.success = true;
  r.translated_text = std::move(cleaned);
  r.target_lang = target;
  r.provider = kProvider;
  return r;
}

// The attempts of one call. It owns the client; every pending completion or
// timer holds it alive.
class AiAttempts : public std::enable_shared_from_this<AiAttempts> {
 public:
  // The object must be owned by a shared_ptr before attempt runs, because attempt calls
  // shared_from_this.
  AiAttempts(std::shared_ptr<net::Client> client, net::Request request, std::string target, std::string model,
             AiDone done)
      : client_(std::move(client)),
        request_(std::move(request)),
        target_(std::move(target)),
        model_(std::move(model)),
        done_(std::move(done)) {}

  // The callback captures a shared pointer to this object, so the object and its client outlive
  // the call that started them.
  void attempt(int n) {
    client_->send(request_, [self = shared_from_this(), n](net::Outcome outcome) { self->decide(n, std::move(outcome)); });
  }

 private:
  void decide(int n, net::Outcome outcome) {
    // Transport failures end the call at once and are never retried.
    if (auto* failure = std::get_if<net::Failure>(&outcome)) return done_(transport_failure(target_, *failure));
    const auto& response = std::get<net::Response>(outcome);
    switch (response.status) {
      // 200 is the only status whose body is read.
      case 200: return done_(read_answer(response, target_));
      case 401: return done_(failed(target_, "Invalid API key", "AUTH_ERROR"));
      case 402: return done_(failed(target_, "API quota exceeded", "QUOTA_EXCEEDED"));
      case 404: return done_(failed(target_, "Model '" + model_ + "' not found", "MODEL_NOT_FOUND"));
      default: break;
    }
    // Any status outside the retried set ends the call with SERVER_ERROR and the reply's text.
    if (!retried_status(response.status)) {
      return done_(failed(target_,
                          "Server error " + status_text(response.status) + ": " +
                              net::reply_text(response, net::kDefaultMaxErrorBody),
                          "SERVER_ERROR"));
    }
    // Shifting an int64 by 64 or more is undefined, hence the guard. With three attempts n is at
    // most 2, which gives 300, 600 and 1200 ms.
    auto delay = n < 64 ? kBackoff * (int64_t{1} << n) : std::chrono::milliseconds(0);
    // Rewritten on every retried status, so the final RATE_LIMIT message carries the last status
    // and its computed delay.
    last_error_ = "Server error " + status_text(response.status) + ": retrying in " + std::to_string(delay.count()) + "ms";
    // Attempts 0 and 1 schedule another attempt; attempt 2 gives up.
    if (n + 1 < kAttempts) {
      client_->after(delay, [self = shared_from_this(), n] { self->attempt(n + 1); });
      return;
    }
    done_(failed(target_, "Max retries exceeded. Last error: " + last_error_, "RATE_LIMIT"));
  }

  std::shared_ptr<net::Client> client_;
  net::Request request_;
  std::string target_;
  std::string model_;
  AiDone done_;
  // Text of the latest retried status, read only for the RATE_LIMIT message.
  std::string last_error_;
};

}  // namespace

std::string chat_completions_url(std::string_view base_url) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  return std::string(base_url) + "/chat/completions";
}

std::string language_name(std::string_view code) {
  for (const auto& [c, name] : kLanguageNames)
    if (c == code) return std::string(name);
  return std::string(code);
}

std::string system_prompt(const std::optional<std::string>& custom, std::string_view language) {
  // An empty custom prompt counts as none and falls back to the built-in text.
  if (custom && !custom->empty()) {
    constexpr std::string_view kPlaceholder = "{target_lang}";
    std::string out;
    std::string_view rest = *custom;
    // The search resumes in what is left of the custom text, so an inserted language name is never
    // scanned for the placeholder. "To {target_lang}; only {target_lang}" with French gives "To
    // French; only French".
    for (auto at = rest.find(kPlaceholder); at != std::string_view::npos; at = rest.find(kPlaceholder)) {
      out.append(rest.substr(0, at));
      out.append(language);
      rest.remove_prefix(at + kPlaceholder.size());
    }
    out.append(rest);
    return out;
  }
  return "You are a precise translator. Translate the following text to " + std::string(language) +
         ".\nPreserve all original formatting, line breaks, lists, punctuation, and numbers exactly."
         "\nIf the text contains code, URLs, or technical terms, keep them unchanged."
         "\nDo not add explanations, notes, or commentary. Output only the translated text.";
}

std::string chat_request_body(std::string_view model, std::string_view prompt, std::string_view text) {
  Json body = Json::object();
  body["model"] = model;
  body["messages"] = Json::array({Json{{"role", "system"}, {"content", prompt}}, Json{{"role", "user"}, {"content", text}}});
  body["temperature"] = 0.0;
  body["max_tokens"] = 4096u;
  // Compact dump without ASCII escaping; invalid UTF-8 in the model, prompt or text is replaced
  // instead of making dump throw.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string status_text(long status) {
  auto phrase = net::reason_phrase(status);
  return std::to_string(status) + " " + (phrase.empty() ? std::string("<unknown status code>") : std::string(phrase));
}

void translate_with_ai(const TranslationContext& context, std::string text, std::string target,
                       AiProviderConfig config, AiDone done) {
  net::Request request;
  request.method = net::Method::Post;
  request.url = chat_completions_url(config.base_url);
  request.content_type = "application/json";
  // The body is shared, so every attempt resends the same bytes.
  request.body = std::make_shared<const std::string>(
      chat_request_body(config.model, system_prompt(config.system_prompt, language_name(target)), text));

  net::ClientConfig client_config;
  client_config.user_agent = kAiUserAgent;
  client_config.timeout = context.config.ai_timeout;
  client_config.ca_file = context.config.ca_file;
  auto client = context.transport->build(client_config);
  // A client that cannot be built ends the call with an error text rather than a failed result.
  if (!client.ok()) return done(Err{"Failed to create HTTP client: " + net::describe(client.error())});

  // Without a key no Authorization header is added and neither check runs. With a key, the
  // plain-http check comes before the header check.
  if (!config.api_key.empty()) {
    // Checks the final URL, after chat_completions_url has joined it.
    if (auto refused = key_refusal(request.url))
      return done(failed(target, "Network error: " + *refused, "NETWORK_ERROR"));
    if (!valid_header_value(config.api_key))
      return done(failed(target, "Network error: " + net::describe(net::FailureKind::Builder), "NETWORK_ERROR"));
    request.headers.emplace_back("Authorization", "Bearer " + config.api_key);
  }
  // The shared object now owns the client and done. This function returns, and later steps arrive
  // through the client's callbacks.
  auto attempts = std::make_shared<AiAttempts>(std::move(client).value(), std::move(request), std::move(target),
                                               std::move(config.model), std::move(done));
  attempts->attempt(0);
}

}  // namespace qv::translation
