#pragma once
// A helper child started ahead of its copy. Starting this executable loads the
// whole desktop stack (some 190 libraries, about half a second of processor
// time), which a copy would otherwise wait for between Enter and the image on
// the clipboard. The spare does that loading early and then blocks reading a
// command line from its standard input; a copy hands it exactly the arguments
// the child would have got on its own command line, and from then on it is
// watched like any other helper child. The core holds the other end of that
// input, so a spare that is never used ends with the core.

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/helper_process.h"

namespace qv::clipboard {

inline constexpr const char* kSpareFlag = "--clipboard-helper-spare";
// Far more than a command line of the child ever takes.
inline constexpr size_t kSpareCommandLineLimit = 65536;

class HelperSpare {
 public:
  HelperSpare() = default;
  HelperSpare(const HelperSpare&) = delete;
  HelperSpare& operator=(const HelperSpare&) = delete;
  ~HelperSpare();

  // Starts a spare of `program` unless one is waiting; false when none could
  // be started.
  bool prepare(const std::string& program);
  // Hands argv to the waiting spare and returns it as the copy's child;
  // nothing when no live spare waits or it did not take the command line.
  std::optional<HelperChildPtr> take(const std::vector<std::string>& argv, const Uuid& expected, Clock& clock);
  bool waiting();

 private:
  struct Spare {
    pid_t pid = -1;
    int command_fd = -1;  // our end of the spare's standard input
    int report_fd = -1;   // the spare's standard output
  };
  static void discard(Spare& spare);

  std::mutex mutex_;
  std::optional<Spare> spare_;
};

// The command line as the spare reads it: each argument followed by a NUL.
std::string encode_spare_command_line(const std::vector<std::string>& argv);
// Reads fd to its end; nothing when it ended at once (the core never handed a
// command line), was longer than the limit or is not a whole command line.
std::optional<std::vector<std::string>> read_spare_command_line(int fd);

}  // namespace qv::clipboard
