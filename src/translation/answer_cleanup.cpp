// How a model's answer becomes the translation: models wrap it in fences,
// announce it or quote it, however plainly the prompt asks them not to.
#include <array>
#include <cctype>

#include "translation/ai_translate.h"
#include "translation/white_space.h"

namespace qv::translation {
namespace {

constexpr std::string_view kFence = "```";
// Compared against the lower-cased start of the answer, so these must stay lower case; only the
// first match is removed.
constexpr std::array<std::string_view, 6> kPrefixes = {
    "here is the translation:", "here's the translation:",      "translation:",
    "translated text:",         "here is the translated text:", "here's the translated text:",
};
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kQuotes = {{
    {"\"", "\""},
    {"\xE3\x80\x8C", "\xE3\x80\x8D"},  // 「 」
    {"\xC2\xAB", "\xC2\xBB"},          // « »
}};

// Counts UTF-8 code points by skipping continuation bytes, so "«»" is four bytes but two
// characters.
size_t characters(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool starts_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) return false;
  return true;
}

// "```json", a newline, "Hola", a newline and "```" loses its first line and closing fence, giving
// "Hola". Without a newline the opening line stays.
std::string_view without_fence(std::string_view text) {
  if (characters(text) < 3 || !text.starts_with(kFence)) return text;
  if (auto line_end = text.find('\n'); line_end != std::string_view::npos) text.remove_prefix(line_end + 1);
  if (characters(text) >= 3 && text.ends_with(kFence)) text.remove_suffix(kFence.size());
  return trim_white_space(text);
}

std::string_view without_prefix(std::string_view text) {
  for (auto prefix : kPrefixes)
    if (starts_without_case(text, prefix)) return trim_white_space(text.substr(prefix.size()));
  return text;
}

std::string_view without_quotes(std::string_view text) {
  // Needs two characters, so a lone quote mark is not taken as both opener and closer.
  if (characters(text) < 2) return text;
  for (const auto& [open, close] : kQuotes)
    if (text.starts_with(open) && text.ends_with(close))
      return text.substr(open.size(), text.size() - open.size() - close.size());
  return text;
}

}  // namespace

// The steps run in this order, so a fenced block holding Translation: "Hola" loses the fence, then
// the prefix, then the quotes, giving Hola.
std::string clean_answer(std::string_view content) {
  return std::string(without_quotes(without_prefix(without_fence(trim_white_space(content)))));
}

}  // namespace qv::translation
