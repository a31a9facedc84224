#pragma once
// The web path of translation: one GET to the public translate endpoint per
// call, no key, no retries. Every outcome is a TranslationResult.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "translation/translation_config.h"
#include "translation/translation_result.h"

namespace qv::translation {

// What the endpoint's code for a target is: the two Chinese scripts use
// region codes there.
std::string web_target_code(const std::string& target);

// The request URL for a text and a mapped target code.
std::string web_request_url(const TranslationConfig& config, std::string_view text, std::string_view target);

struct WebReply {
  std::string text;
  std::optional<std::string> source;
};
// Reads the translation and the source language out of a parsed reply, in
// either of the two shapes the endpoint writes.
WebReply read_web_reply(const Json& reply);

// Calls done exactly once, on the network thread or inline.
void translate_with_web_endpoint(const TranslationContext& context, std::string text, std::string target,
                                 std::function<void(TranslationResult)> done);

}  // namespace qv::translation
