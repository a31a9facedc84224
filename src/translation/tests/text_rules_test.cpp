// The pure text rules of translation: trimming, the query encoding, the web
// reply's two shapes, the prompt and body bytes and the answer clean-up.
#include <gtest/gtest.h>

#include "translation/ai_translate.h"
#include "translation/failure_code.h"
#include "translation/form_encode.h"
#include "translation/web_translate.h"
#include "translation/white_space.h"

namespace qv::translation {
namespace {

// Spaces, tabs, line breaks and the listed Unicode separators go from both ends, while inner
// spaces stay. Zero-width characters are kept, all-space input becomes empty, and a stray high
// byte survives while the space after it is trimmed.
TEST(WhiteSpace, TrimsEveryUnicodeSpaceButNotZeroWidthOnes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {" \t\n\r\v\f a b \n", "a b"},
      {"\xC2\xA0x\xC2\x85", "x"},                      // NBSP, NEL
      {"\xE2\x80\x80\xE2\x80\x8Ax\xE3\x80\x80", "x"},  // U+2000, U+200A, U+3000
      {"\xE2\x80\xA8x\xE2\x80\xAF\xE2\x81\x9F", "x"},  // U+2028, U+202F, U+205F
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // U+200B stays
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},                           // BOM stays
      {"   ", ""},
      {"\xE3\x80\x80", ""},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"a\xFF ", "a\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

// A space becomes "+", and letters, digits and "*-._" stay. Every other byte, including "~!'()"
// and each byte of a multi-byte character, becomes an upper-case %XX escape.
TEST(FormEncoding, WritesSpacesAsPlusAndPercentEncodesTheRest) {
  EXPECT_EQ(form_encode("a b+c&d=e/f?g#h%"), "a+b%2Bc%26d%3De%2Ff%3Fg%23h%25");
  EXPECT_EQ(form_encode("AZaz09*-._~!'()"), "AZaz09*-._%7E%21%27%28%29");
  EXPECT_EQ(form_encode("\xC3\xA9\n"), "%C3%A9%0A");
  TranslationConfig config;
  config.web_host = "127.0.0.1:8443";
  EXPECT_EQ(web_request_url(config, "Hi there & bye", "zh-CN"),
            "https://127.0.0.1:8443/translate_a/single?client=gtx&sl=auto&tl=zh-CN&dt=t&dj=1&q=Hi+there+%26+bye");
}

// Only these exact spellings are rewritten; another case or another code passes through unchanged.
TEST(WebTarget, MapsOnlyTheTwoChineseScriptsExactly) {
  EXPECT_EQ(web_target_code("zh-Hans"), "zh-CN");
  EXPECT_EQ(web_target_code("zh-Hant"), "zh-TW");
  EXPECT_EQ(web_target_code("zh-hans"), "zh-hans");
  EXPECT_EQ(web_target_code("pt"), "pt");
}

// In the object shape, string "trans" values are joined in order, other entries are skipped, and
// "src" counts only when it is a string. In the array shape, the first string of each segment in
// the first element is joined, and the source is read only from a second element that is a
// non-empty array.
TEST(WebReply, ReadsBothShapes) {
  struct Case {
    const char* body;
    std::string text;
    std::optional<std::string> source;
  } cases[] = {
      {R"({"sentences":[{"trans":"Hel"},{"orig":"x"},{"trans":5},{"trans":"lo "}],"src":"fr"})", "Hello ", "fr"},
      {R"({"sentences":[],"src":"de"})", "", "de"},
      {R"({"sentences":{"trans":"x"},"src":7})", "", std::nullopt},
      {R"([[["Bon","Good"],["jour","day"],[],[5],"x"],["en"],["ignored"]])", "Bonjour", "en"},
      {R"([[["a"]],[]])", "a", std::nullopt},
      {R"([[["a"]],"en"])", "a", std::nullopt},
      {R"([[["a"]]])", "a", std::nullopt},
      {R"([["a"]])", "", std::nullopt},
      {R"([])", "", std::nullopt},
      {R"("text")", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto reply = read_web_reply(Json::parse(c.body));
    EXPECT_EQ(reply.text, c.text) << c.body;
    EXPECT_EQ(reply.source, c.source) << c.body;
  }
}

// Only the first colon splits, so the colon inside the URL stays out of the code, and a message
// without a colon is returned whole.
TEST(FailureCode, IsTheTrimmedHeadBeforeTheFirstColon) {
  EXPECT_EQ(failure_code("NETWORK_ERROR: error sending request for url (https://h/?q=a:b)"), "NETWORK_ERROR");
  EXPECT_EQ(failure_code("TIMEOUT"), "TIMEOUT");
  EXPECT_EQ(failure_code("Failed to create HTTP client: builder error"), "Failed to create HTTP client");
  EXPECT_EQ(failure_code(" PARSE_ERROR : x"), "PARSE_ERROR");
}

// Trailing slashes are dropped before the path is appended, but spaces are kept. language_name
// knows only exact codes and returns any other code unchanged, case included.
TEST(ChatRequest, EndpointNameAndPrompt) {
  EXPECT_EQ(chat_completions_url("https://api.example/v1///"), "https://api.example/v1/chat/completions");
  EXPECT_EQ(chat_completions_url(" http://h/v1 "), " http://h/v1 /chat/completions");
  EXPECT_EQ(language_name("zh-Hans"), "Chinese (Simplified)");
  EXPECT_EQ(language_name("pt-BR"), "Portuguese (Brazilian)");
  EXPECT_EQ(language_name("pt"), "pt");
  EXPECT_EQ(language_name("EN"), "EN");
  EXPECT_EQ(system_prompt(std::nullopt, "Spanish"),
            "You are a precise translator. Translate the following text to Spanish.\n"
            "Preserve all original formatting, line breaks, lists, punctuation, and numbers exactly.\n"
            "If the text contains code, URLs, or technical terms, keep them unchanged.\n"
            "Do not add explanations, notes, or commentary. Output only the translated text.");
  // An empty custom prompt means the default and a lone space is used as given. Every placeholder
  // is replaced, and an unclosed one is left as it is.
  EXPECT_EQ(system_prompt(std::string(""), "X"), system_prompt(std::nullopt, "X"));
  EXPECT_EQ(system_prompt(std::string("To {target_lang}; {target_lang}!"), "German"), "To German; German!");
  EXPECT_EQ(system_prompt(std::string(" "), "German"), " ");
  EXPECT_EQ(system_prompt(std::string("{target_lang"), "German"), "{target_lang");
}

// The body is compared as exact text, so key order, the missing spaces, the escapes and the
// unescaped non-ASCII letter are all fixed.
TEST(ChatRequest, BodyIsCompactWithItsKeysInOrder) {
  EXPECT_EQ(chat_request_body("gpt-4o-mini", "P \"q\"", "Hé\nllo"),
            R"({"model":"gpt-4o-mini","messages":[{"role":"system","content":"P \"q\""},)"
            R"({"role":"user","content":"Hé\nllo"}],"temperature":0.0,"max_tokens":4096})");
}

// 529 has no known reason phrase, so it gets the generic text.
TEST(ChatStatus, NamesTheReasonOrAnUnknownCode) {
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  EXPECT_EQ(status_text(429), "429 Too Many Requests");
  EXPECT_EQ(status_text(529), "529 <unknown status code>");
}

// The lead-in is matched regardless of case and removed before the quotes. A closing fence goes
// only after an opening one, a lone or mismatched quote stays, and spaces inside removed quotes
// are not trimmed again.
TEST(AnswerCleanup, DropsFencesPrefixesAndOnePairOfQuotes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  Hola  ", "Hola"},
      {"```text\nHola\n```", "Hola"},
      {"```\nHola\n```", "Hola"},
      {"```Hola```", "```Hola"},  // without a line feed only the closing fence goes
      {"```", ""},
      {"Hola\n```", "Hola\n```"},
      {"HERE'S THE TRANSLATION:   Hola", "Hola"},
      {"Translation:Hola", "Hola"},
      {"here is the translated text: Hola", "Hola"},
      {"Translated text: \"Hola\"", "Hola"},
      {"\xE3\x80\x8CHola\xE3\x80\x8D", "Hola"},
      {"\xC2\xAB" "Hola" "\xC2\xBB", "Hola"},
      {"\"Hola\xE3\x80\x8D", "\"Hola\xE3\x80\x8D"},
      {"\"\"Hola\"\"", "\"Hola\""},
      {"\"", "\""},
      {"\"\"", ""},
      {"\" Hola \"", " Hola "},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_answer(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv::translation
