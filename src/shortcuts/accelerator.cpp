/*
 * Turns an accelerator text into a platform shortcut. The text is split at every '+' and each
 * piece is trimmed. Every piece but the last must be a modifier word, compared in lower case, and
 * its bit is OR-ed in. The last piece must be a key, compared in upper case: a single letter or
 * digit, F1 to F12, or a table entry matched by word or by symbol. A piece that fits none of these
 * fails with an error naming it.
 */
#include "shortcuts/accelerator.h"

#include <array>
#include <string>
#include <vector>

namespace qv::shortcuts {
namespace {

using platform::Key;

// Unicode white space that may surround a piece (UTF-8 encoded).
constexpr std::array<std::string_view, 25> kSpaces = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81",
    "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80",
};

// Strips listed spaces from both ends until a full pass removes nothing, because list order can
// leave work for another pass: a space, a tab, then x loses its space in the first pass, while the
// tab, checked earlier in the list, goes only in the second.
std::string_view trim(std::string_view s) {
  for (bool changed = true; changed;) {
    changed = false;
    for (auto space : kSpaces) {
      if (s.starts_with(space)) s.remove_prefix(space.size()), changed = true;
      if (s.ends_with(space)) s.remove_suffix(space.size()), changed = true;
    }
  }
  return s;
}

// Folds only ASCII letters; other bytes, including every byte of a multibyte character, are copied
// unchanged and so match no modifier or key.
std::string ascii_case(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Takes the lower-cased word. Synonyms map to the same bit, so repeats such as Cmd+Meta or
// Ctrl+Ctrl leave one flag, and commandorcontrol always means Control here.
std::optional<uint8_t> modifier_of(const std::string& word) {
  if (word == "alt" || word == "option") return platform::kAlt;
  if (word == "ctrl" || word == "control" || word == "commandorcontrol") return platform::kControl;
  if (word == "shift") return platform::kShift;
  if (word == "cmd" || word == "command" || word == "meta" || word == "super") return platform::kSuper;
  return std::nullopt;
}

struct NamedKey {
  std::string_view symbol;
  std::string_view word;
  Key key;
};

constexpr NamedKey kNamed[] = {
    {"-", "MINUS", Key::Minus},          {"=", "EQUAL", Key::Equal},
    {"[", "BRACKETLEFT", Key::BracketLeft}, {"]", "BRACKETRIGHT", Key::BracketRight},
    {"\\", "BACKSLASH", Key::Backslash}, {";", "SEMICOLON", Key::Semicolon},
    {"'", "QUOTE", Key::Quote},          {"`", "BACKQUOTE", Key::Backquote},
    {",", "COMMA", Key::Comma},          {".", "PERIOD", Key::Period},
    {"/", "SLASH", Key::Slash},          {"", "SPACE", Key::Space},
    {"", "TAB", Key::Tab},               {"", "ENTER", Key::Enter},
    {"", "ESCAPE", Key::Escape},         {"", "BACKSPACE", Key::Backspace},
    {"", "DELETE", Key::Delete},         {"", "INSERT", Key::Insert},
    {"", "HOME", Key::Home},             {"", "END", Key::End},
    {"", "PAGEUP", Key::PageUp},         {"", "PAGEDOWN", Key::PageDown},
    {"", "ARROWUP", Key::ArrowUp},       {"", "ARROWDOWN", Key::ArrowDown},
    {"", "ARROWLEFT", Key::ArrowLeft},   {"", "ARROWRIGHT", Key::ArrowRight},
    {"", "PRINTSCREEN", Key::PrintScreen},
};

// Letters, digits and F keys are computed as offsets from KeyA, Digit0 and F1, which takes each
// run to be consecutive in Key.
std::optional<Key> key_of(const std::string& upper) {
  if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z') {
    return static_cast<Key>(static_cast<int>(Key::KeyA) + (upper[0] - 'A'));
  }
  if (upper.size() == 1 && upper[0] >= '0' && upper[0] <= '9') {
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (upper[0] - '0'));
  }
  // F plus one or two digits with no leading zero: F12 gives n = 12 and so F1 + 11. F0 and F01
  // fail the first-digit check, F13 fails the range and F1X fails the digit loop; a lone F was
  // already taken as the letter.
  if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F' && upper[1] != '0') {
    int n = 0;
    for (size_t i = 1; i < upper.size(); ++i) {
      if (upper[i] < '0' || upper[i] > '9') return std::nullopt;
      n = n * 10 + (upper[i] - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
    return std::nullopt;
  }
  for (const auto& named : kNamed) {
    // An empty symbol marks a key with no symbol form; skipping it keeps an empty piece from
    // matching that key.
    if (upper == named.word || (!named.symbol.empty() && upper == named.symbol)) return named.key;
  }
  return std::nullopt;
}

}  // namespace

Result<platform::Shortcut> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t plus = text.find('+', start);
    // Adjacent or edge '+' signs give empty pieces: Ctrl++ splits into Ctrl, empty, empty and is
    // refused for the empty modifier, and Ctrl+ is refused for its empty key.
    pieces.push_back(trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // One piece means the text has no '+' at all, as in F5 or the empty text.
  if (pieces.size() < 2) return Err{std::string("a shortcut needs at least one modifier")};
  platform::Shortcut shortcut;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    auto modifier = modifier_of(ascii_case(pieces[i], /*upper=*/false));
    if (!modifier) return Err{"unknown modifier `" + std::string(pieces[i]) + "`"};
    shortcut.modifiers |= *modifier;
  }
  auto key = key_of(ascii_case(pieces.back(), /*upper=*/true));
  if (!key) return Err{"unknown key `" + std::string(pieces.back()) + "`"};
  shortcut.key = *key;
  return shortcut;
}

}  // namespace qv::shortcuts
