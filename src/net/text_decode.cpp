/*
 * Turns reply bodies into valid UTF-8 text. charset_of takes the charset parameter from a
 * Content-Type value, and decode_body_text picks one of three paths. UTF-8, the default, is
 * repaired by utf8_lossy; Latin-1 and US-ASCII are widened byte by byte; any other name goes to
 * iconv, which falls back to utf8_lossy when it cannot open it. Ill-formed UTF-8 gets one U+FFFD
 * per maximal subpart, judged by the lead-byte ranges of lead_byte. reply_text adds trimming for a
 * body cut at its limit and a byte cap that ends on a character boundary.
 */
#include "net/text_decode.h"

#include "net/http_types.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

namespace qv::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// What a multi-byte lead byte promises: the sequence length (0 for a byte
// that cannot lead) and the allowed range of the second byte.
struct LeadByte {
  size_t len = 0;
  uint8_t lo = 0x80, hi = 0xBF;
};

// 0xC0, 0xC1 and 0xF5 and above cannot lead. The narrowed second-byte ranges reject overlong forms
// after 0xE0 and 0xF0, surrogates after 0xED, and code points above U+10FFFF after 0xF4.
LeadByte lead_byte(uint8_t c) {
  LeadByte lead;
  if (c >= 0xC2 && c <= 0xDF) {
    lead.len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    lead.len = 3;
    if (c == 0xE0) lead.lo = 0xA0;
    if (c == 0xED) lead.hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    lead.len = 4;
    if (c == 0xF0) lead.lo = 0x90;
    if (c == 0xF4) lead.hi = 0x8F;
  }
  return lead;
}

// Length of the well-formed UTF-8 sequence at the start of s, 0 if none.
size_t utf8_sequence(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  // s must not be empty; a byte below 0x80 is a one-byte sequence.
  uint8_t c = b(0);
  if (c < 0x80) return 1;
  auto [len, lo, hi] = lead_byte(c);
  if (len == 0) return 0;
  // Example: "\xE2\x82\xAC" passes with length 3, while "\xE0\x80\x80" fails at its second byte
  // because 0x80 is below 0xA0.
  if (s.size() < 2 || b(1) < lo || b(1) > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if (i >= s.size() || b(i) < 0x80 || b(i) > 0xBF) return 0;
  return len;
}

// How many bytes of an ill-formed start to replace by one U+FFFD: the maximal
// prefix of a sequence that could have become well formed, at least one.
size_t ill_formed_length(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t c = b(0);
  // Example: "\xE2\x82A" gives 2, so one U+FFFD covers both bytes and 'A' survives. "\xED\xA0\x80"
  // gives 1 because 0xA0 is above 0xED's range, and neither following byte can lead, so three
  // replacements result.
  auto [len, lo, hi] = lead_byte(c);
  if (len == 0) return 1;
  size_t i = 1;
  if (i < s.size() && b(i) >= lo && b(i) <= hi) {
    ++i;
    while (i < len && i < s.size() && b(i) >= 0x80 && b(i) <= 0xBF) ++i;
  }
  return i;
}

std::string decode_with_iconv(std::string_view body, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  // An encoding iconv cannot open is decoded as UTF-8.
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(body);
  std::string out;
  out.reserve(body.size() + body.size() / 2);
  char buffer[4096];
  auto* in = const_cast<char*>(body.data());
  size_t in_left = body.size();
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the 4096-byte buffer filled; what fit has been appended, so the loop
      // converts the rest.
      if (errno == E2BIG) continue;
      // An invalid or cut-off sequence: one replacement, skip one byte.
      out += kReplacement;
      ++in;
      --in_left;
      // Resetting the conversion state drops any shift state left by the bad sequence.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

// Only the first charset parameter counts, and the media type before the first ';' is never
// examined. Example: "text/html; Charset = \"ISO-8859-1\"" gives "iso-8859-1".
std::string charset_of(std::string_view content_type) {
  size_t semi = content_type.find(';');
  while (semi != std::string_view::npos) {
    std::string_view rest = content_type.substr(semi + 1);
    size_t next = rest.find(';');
    std::string_view param = trim(rest.substr(0, next));
    size_t eq = param.find('=');
    if (eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
      std::string_view value = trim(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return lower(value);
    }
    // next is relative to rest, which starts one past semi, so the next ';' sits at semi + 1 +
    // next.
    semi = next == std::string_view::npos ? next : semi + 1 + next;
  }
  return "";
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // Each round appends a run of well-formed sequences in one piece, then one U+FFFD for the
  // ill-formed bytes that stopped it.
  while (i < bytes.size()) {
    size_t start = i;
    while (i < bytes.size()) {
      size_t n = utf8_sequence(bytes.substr(i));
      if (n == 0) break;
      i += n;
    }
    out.append(bytes.substr(start, i - start));
    if (i < bytes.size()) {
      out += kReplacement;
      i += ill_formed_length(bytes.substr(i));
    }
  }
  return out;
}

std::string_view utf8_prefix(std::string_view text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string decode_body_text(std::string_view body, std::string_view content_type) {
  std::string charset = charset_of(content_type);
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return utf8_lossy(body);
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii") {
    // Every byte is the code point of the same value.
    std::string out;
    // Each byte becomes at most two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9. US-ASCII bytes at or
    // above 0x80 are widened the same way.
    out.reserve(body.size() * 2);
    for (char ch : body) {
      auto c = static_cast<uint8_t>(ch);
      if (c < 0x80) {
        out += ch;
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  return decode_with_iconv(body, charset);
}

std::string reply_text(const Response& response, size_t max) {
  if (response.body_failed) return "";
  std::string_view raw = response.body;
  std::string charset = charset_of(response.content_type);
  if (response.body_truncated && (charset.empty() || charset == "utf-8" || charset == "utf8")) {
    // Drop a sequence the cut went through instead of replacing it.
    size_t back = 0;
    while (back < 3 && back < raw.size() && (static_cast<uint8_t>(raw[raw.size() - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back < raw.size()) {
      auto lead = static_cast<uint8_t>(raw[raw.size() - 1 - back]);
      size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // Example: a body ending in "\xE2\x82" has back 1 and need 3, so both bytes go. A complete
      // "\xE2\x82\xAC" has need 3, equal to back + 1, and stays. A body made only of continuation
      // bytes is left whole.
      if (need > back + 1) raw = raw.substr(0, raw.size() - 1 - back);
    }
  }
  std::string text = decode_body_text(raw, response.content_type);
  // The cap applies to the decoded text, not to the raw body.
  return std::string(utf8_prefix(text, max));
}

}  // namespace qv::net
