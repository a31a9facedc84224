/*
 * Builds failed translation results and writes any result as a JSON object with all seven keys, an
 * absent text as null.
 */
#include "translation/translation_result.h"

namespace qv::translation {
namespace {

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

// success stays false, and translated_text and source_lang stay empty, so both are written as
// null.
TranslationResult failed_result(std::optional<std::string> provider, std::string target_lang, std::string error,
                                std::string error_type) {
  TranslationResult r;
  r.target_lang = std::move(target_lang);
  r.provider = std::move(provider);
  r.error = std::move(error);
  r.error_type = std::move(error_type);
  return r;
}

Json to_json(const TranslationResult& result) {
  Json j = Json::object();
  j["success"] = result.success;
  j["translatedText"] = text_or_null(result.translated_text);
  j["sourceLang"] = text_or_null(result.source_lang);
  j["targetLang"] = text_or_null(result.target_lang);
  j["provider"] = text_or_null(result.provider);
  j["error"] = text_or_null(result.error);
  j["errorType"] = text_or_null(result.error_type);
  return j;
}

}  // namespace qv::translation
