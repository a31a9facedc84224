#pragma once
// Process entry: the clipboard-helper child mode is decided before anything
// else is set up; every other start runs the application.

#include <string>
#include <vector>

namespace qv::app {

// True when some argument, the program path included, is byte for byte
// "--clipboard-helper".
inline bool is_clipboard_helper_invocation(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--clipboard-helper") return true;
  }
  return false;
}

// A spare helper child, started ahead of a copy: it waits for its command line
// on standard input.
inline bool is_clipboard_helper_spare_invocation(const std::vector<std::string>& args) {
  return args.size() == 2 && args[1] == "--clipboard-helper-spare";
}

[[noreturn]] void program_entry(int argc, char** argv);

// Sweeps stale payloads, assembles the application on the GTK shell and runs
// its event loop; ends the process with the loop's exit code.
[[noreturn]] void run(int argc, char** argv);

}  // namespace qv::app
