/*
 * Handles three translation commands: each reads its arguments, refuses blank or incomplete input,
 * finds the services, and answers through the request's responder. The services come from the
 * app's managed TranslationContext first, else from the process-wide one set by
 * set_translation_services. Input refusals resolve with a failed result or test reply rather than
 * rejecting, while a missing context answers with a text error. The network paths hand a copy of
 * the responder to their callbacks, so the answer is given whenever the client finishes.
 */
#include "translation/translation_commands.h"

#include <mutex>

#include "command/command.h"
#include "translation/ai_translate.h"
#include "translation/web_translate.h"
#include "translation/white_space.h"

namespace qv::translation {
namespace {

constexpr const char* kNoServices = "Translation is not available";

// Function-local statics, built on first use; the mutex guards only the process-wide pointer
// below, never an app-managed context.
std::mutex& services_lock() {
  static std::mutex m;
  return m;
}

std::shared_ptr<TranslationContext>& process_services() {
  static std::shared_ptr<TranslationContext> services;
  return services;
}

// The lock is held only while the shared pointer is copied, so a caller keeps its context even if
// set_translation_services replaces it mid-request. A null app goes straight to the process-wide
// value, which may itself be null.
std::shared_ptr<TranslationContext> services_for(const shell::App* app) {
  if (app)
    if (auto managed = app->state<TranslationContext>()) return managed;
  std::lock_guard lock(services_lock());
  return process_services();
}

// The provider is left empty, so the reply's provider key is null.
TranslationResult input_refusal(const std::string& target, const char* error, const char* code) {
  return failed_result(std::nullopt, target, error, code);
}

Json test_reply(bool success, std::string message, std::optional<std::string> translated) {
  Json j = Json::object();
  j["success"] = success;
  j["message"] = std::move(message);
  j["translatedText"] = translated ? Json(*translated) : Json(nullptr);
  return j;
}

}  // namespace

// Passing null clears it, after which commands on an app without its own context answer
// kNoServices.
void set_translation_services(std::shared_ptr<TranslationContext> services) {
  std::lock_guard lock(services_lock());
  process_services() = std::move(services);
}

void translate_text_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(text, args.get<std::string>("text"));
  QV_ARG(target, args.get<std::string>("targetLang"));
  QV_ARG(provider, args.optional<std::string>("provider"));
  QV_ARG(ai_config, args.optional<AiProviderConfig>("aiConfig"));
  auto responder = request.responder;
  if (trim_white_space(text).empty())
    return responder.resolve(to_json(input_refusal(target, "Input text is empty", "INVALID_INPUT")));
  // Example: provider "ai" without aiConfig gives ai false and, not being "free", is refused as
  // NO_PROVIDER; an absent provider is refused the same way.
  bool ai = provider == "ai" && ai_config.has_value();
  if (!ai && provider != "free")
    return responder.resolve(to_json(input_refusal(target, "NO_PROVIDER", "NO_PROVIDER")));
  auto services = services_for(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  // An error Result rejects the request; an ok one resolves even when the TranslationResult itself
  // reports failure.
  if (ai) {
    return translate_with_ai(*services, std::move(text), std::move(target), std::move(*ai_config),
                             [responder](Result<TranslationResult> result) {
                               if (result.ok()) responder.resolve(to_json(*result));
                               else responder.reject(Json(result.error()));
                             });
  }
  translate_with_web_endpoint(*services, std::move(text), std::move(target),
                              [responder](TranslationResult result) { responder.resolve(to_json(result)); });
}

void test_ai_connection_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(config, args.get<AiProviderConfig>("config"));
  auto responder = request.responder;
  if (config.base_url.empty() || config.model.empty())
    return responder.resolve(test_reply(false, "Base URL and Model are required", std::nullopt));
  auto services = services_for(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  // Copied before config is moved into the call, for the success message.
  std::string model = config.model;
  translate_with_ai(*services, "Hello", "es", std::move(config),
                    [responder, model](Result<TranslationResult> result) {
                      if (!result.ok()) return responder.reject(Json(result.error()));
                      if (result->success)
                        return responder.resolve(test_reply(true, "Connected! Using model: " + model, result->translated_text));
                      // A failed probe with no error text reports "Unknown error".
                      responder.resolve(test_reply(false, result->error.value_or("Unknown error"), std::nullopt));
                    });
}

void detect_language_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(text, args.get<std::string>("text"));
  if (trim_white_space(text).empty()) return command::answer_text_error(request, "INVALID_INPUT");
  // Non-blank text is answered with JSON null; no detection is done here.
  command::answer_null(request);
}

}  // namespace qv::translation
