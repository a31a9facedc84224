#pragma once
// The reply of translate_text: one flag and six optional texts, always
// written with all seven keys in one order, an absent text as null.

#include <optional>
#include <string>

#include "base/json.h"

namespace qv::translation {

struct TranslationResult {
  bool success = false;
  std::optional<std::string> translated_text;
  std::optional<std::string> source_lang;
  std::optional<std::string> target_lang;
  std::optional<std::string> provider;
  std::optional<std::string> error;
  std::optional<std::string> error_type;
};

TranslationResult failed_result(std::optional<std::string> provider, std::string target_lang, std::string error,
                                std::string error_type);

Json to_json(const TranslationResult& result);

}  // namespace qv::translation
