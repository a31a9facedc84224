// The accelerator grammar: what parses, to which shortcut, and what is refused.
#include "shortcuts/accelerator.h"

#include <gtest/gtest.h>

namespace qv::shortcuts {
namespace {

using platform::Key;
using platform::Shortcut;
using platform::kAlt;
using platform::kControl;
using platform::kShift;
using platform::kSuper;

// One accepted text and the shortcut it must give.
struct Valid {
  const char* text;
  Shortcut shortcut;
};

TEST(Accelerator, ValidTextsGiveTheirShortcut) {
  // Covers case, synonyms, modifier order, repeated modifiers folding into one bit, named keys
  // written as words or symbols, F keys, and white space; the multibyte sequences around Ctrl are
  // entries of the trim list.
  const Valid cases[] = {
      {"CommandOrControl+Option+1", {kControl | kAlt, Key::Digit1}},
      {"ctrl + ALT + a", {kControl | kAlt, Key::KeyA}},
      {"Control+Option+A", {kControl | kAlt, Key::KeyA}},
      {"Alt+Control+a", {kControl | kAlt, Key::KeyA}},
      {"Ctrl+Ctrl+Shift+G", {kControl | kShift, Key::KeyG}},
      {"Cmd+Command+Meta+Super+z", {kSuper, Key::KeyZ}},
      {"Ctrl+Minus", {kControl, Key::Minus}},
      {"Ctrl+-", {kControl, Key::Minus}},
      {"Shift+\\", {kShift, Key::Backslash}},
      {"Shift+backslash", {kShift, Key::Backslash}},
      {"Alt+`", {kAlt, Key::Backquote}},
      {"Alt+f12", {kAlt, Key::F12}},
      {"Alt+F1", {kAlt, Key::F1}},
      {"Ctrl+PrintScreen", {kControl, Key::PrintScreen}},
      {"Ctrl+ArrowLeft", {kControl, Key::ArrowLeft}},
      {"Super+pagedown", {kSuper, Key::PageDown}},
      {"\xc2\xa0" "Ctrl" "\xe3\x80\x80" "+\tK ", {kControl, Key::KeyK}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.shortcut) << c.text << " gave " << platform::describe_shortcut(*parsed);
  }
  // A modifier makes PrintScreen a different shortcut from the bare key that the PrintScreen
  // switch registers.
  EXPECT_NE(*parse_accelerator("Ctrl+PrintScreen"), (Shortcut{0, Key::PrintScreen}));
}

TEST(Accelerator, InvalidTextsAreRefused) {
  // Refused for no modifier, synonyms missing from the word list, two keys or none, empty pieces,
  // F keys outside 1 to 12 or with a leading zero, and keys absent from the named table.
  for (const char* text : {"F5", "", " ", "CmdOrCtrl+A", "CommandOrCtrl+A", "CmdOrControl+A", "Ctrl+Shift", "Ctrl+A+B",
                           "Ctrl++", "Ctrl+F13", "Ctrl+F0", "Ctrl+F01", "Ctrl+Num1", "Ctrl+Numpad1", "Ctrl+", "+A",
                           "Ctrl+AB", "Hyper+A", "Ctrl+!", "Ctrl+VolumeUp", "Ctrl+ +A", "Ctrl+é"}) {
    EXPECT_FALSE(parse_accelerator(text).ok()) << "accepted: '" << text << "'";
  }
}

}  // namespace
}  // namespace qv::shortcuts
