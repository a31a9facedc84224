/*
 * Checks that decode_body_text converts a body by the charset named in its content type and
 * replaces bytes it cannot decode. Also checks that utf8_prefix cuts only on character boundaries
 * and that reason_phrase knows only registered codes.
 */
#include "net/text_decode.h"

#include <gtest/gtest.h>

#include "net/reason_phrase.h"

namespace qv::net {
namespace {

TEST(BodyText, DecodesByTheNamedCharsetAndReplacesWhatDoesNotDecode) {
  struct Case {
    std::string body, content_type, text;
  } cases[] = {
      {"caf\xc3\xa9", "", "caf\xc3\xa9"},
      {"caf\xe9", "text/plain; charset=ISO-8859-1", "caf\xc3\xa9"},
      {"caf\xe9", "text/plain;charset=\"latin1\"", "caf\xc3\xa9"},
      {"a\xff" "b", "text/plain", "a\xef\xbf\xbd" "b"},
      {"a\xff" "b", "text/plain; charset=unknown-thing", "a\xef\xbf\xbd" "b"},
      // A cut-off sequence becomes one replacement, not one per byte.
      {"x\xe2\x82", "application/json", "x\xef\xbf\xbd"},
      {"\xed\xa0\x80", "", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate is no character
      {"\x82\xa0", "text/plain; charset=Shift_JIS", "\xe3\x81\x82"},
  };
  // The content type is streamed with a failure to identify the case, though several cases share
  // one.
  for (const auto& c : cases) EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.content_type;
}

TEST(BodyText, PrefixEndsOnACharacterBoundary) {
  std::string text = "ab\xc3\xa9" "c";
  // With a limit of 3, the cut would fall inside the two-byte sequence at bytes 2–3, so the prefix
  // stops at 2; a limit of 4 takes the sequence whole, and 10 exceeds the five bytes and returns
  // them all.
  EXPECT_EQ(utf8_prefix(text, 3), "ab");
  EXPECT_EQ(utf8_prefix(text, 4), "ab\xc3\xa9");
  EXPECT_EQ(utf8_prefix(text, 10), text);
}

TEST(ReasonPhrase, RegisteredCodesOnly) {
  EXPECT_EQ(reason_phrase(400), "Bad Request");
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(503), "Service Unavailable");
  // 599 and 299 fall inside ranges in use, yet still get "" because they are not registered.
  EXPECT_EQ(reason_phrase(599), "");
  EXPECT_EQ(reason_phrase(299), "");
}

}  // namespace
}  // namespace qv::net
