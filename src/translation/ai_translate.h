#pragma once
// The AI path of translation: one chat-completions request per attempt, up
// to three attempts for rate-limit and overload replies, with a doubling wait
// between them on the client's own timer. The model's answer is cleaned of
// fences, chatty prefixes and wrapping quotes before it counts.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "translation/ai_config.h"
#include "translation/translation_config.h"
#include "translation/translation_result.h"

namespace qv::translation {

// The base URL without its trailing slashes, then "/chat/completions".
std::string chat_completions_url(std::string_view base_url);
// The English name of a target code for the prompt; unknown codes as given.
std::string language_name(std::string_view code);
// The custom prompt with every "{target_lang}" replaced, or the built-in one.
std::string system_prompt(const std::optional<std::string>& custom, std::string_view language);
// The compact request body, byte for byte.
std::string chat_request_body(std::string_view model, std::string_view prompt, std::string_view text);
// "503 Service Unavailable"; "529 <unknown status code>" for codes without a
// registered phrase.
std::string status_text(long status);
// The answer without code fences, a leading "Translation:"-like prefix and
// one pair of wrapping quotation marks.
std::string clean_answer(std::string_view content);

// A failed result for every provider failure; an error text (the command
// rejects with it) when no client can be built or a 200 reply is unreadable.
using AiDone = std::function<void(Result<TranslationResult>)>;

// Calls done exactly once, on the network thread or inline.
void translate_with_ai(const TranslationContext& context, std::string text, std::string target,
                       AiProviderConfig config, AiDone done);

}  // namespace qv::translation
