#include "app/program_entry.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(ProgramEntry, OnlyTheExactHelperFlagSelectsTheChildMode) {
  struct Case {
    std::vector<std::string> args;
    bool helper;
    bool spare = false;
  } cases[] = {
      {{"quorvane"}, false},
      {{"quorvane", "--png", "x", "--clipboard-helper"}, true},
      {{"--clipboard-helper"}, true},  // even as the program path
      {{"quorvane", "--clipboard-helper=1"}, false},
      {{"quorvane", "--Clipboard-Helper"}, false},
      {{"quorvane", " --clipboard-helper"}, false},
      // A spare waits for its command line, and only when started as nothing else.
      {{"quorvane", "--clipboard-helper-spare"}, false, true},
      {{"quorvane", "--clipboard-helper-spare", "--png"}, false, false},
      {{"--clipboard-helper-spare"}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_clipboard_helper_invocation(c.args), c.helper) << c.args.back();
    EXPECT_EQ(is_clipboard_helper_spare_invocation(c.args), c.spare) << c.args.back();
  }
}

}  // namespace
}  // namespace qv::app
