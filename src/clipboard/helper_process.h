#pragma once
// The core's hold on one helper child: the process, a reader thread that
// turns its standard output into at most one report line, and the flags the
// wait loop and the registry passes read. poll, kill and wait are the only
// ways anyone touches the child; destroying a HelperChild kills and collects
// it within a bounded time.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "base/uuid.h"
#include "clipboard/failure.h"

namespace qv::clipboard {

inline constexpr size_t kReportLineLimit = 16384;
inline constexpr const char* kReaderThreadName = "quorvane-clipboard-helper-reader";

struct PollResult {
  enum class Kind { Nothing, Ready, Failed, Exited, QueryError };
  Kind kind = Kind::Nothing;
  Category category = Category::Internal;  // with Failed
};

class HelperChild {
 public:
  virtual ~HelperChild() = default;
  virtual PollResult poll() = 0;
  virtual void kill() = 0;
  // Collects the exited child (its status is never looked at); true when done.
  virtual bool wait() = 0;
  virtual bool ready_seen() const = 0;
};

using HelperChildPtr = std::unique_ptr<HelperChild>;

// Reads one report line: failed / ready, or the category that makes it unusable.
PollResult read_helper_event(const std::string& line, const Uuid& expected);

// Starts `program` with argv (argv[0] is only the displayed name), the null
// device on standard input and error and a pipe on standard output, and
// starts its reader thread.
Result<HelperChildPtr, Category> spawn_helper_process(const std::string& program,
                                                      const std::vector<std::string>& argv, const Uuid& expected,
                                                      Clock& clock);

// Watches a child that is already running with its standard output on
// report_fd (taken over): a spare started ahead of its copy.
HelperChildPtr adopt_helper_process(pid_t pid, int report_fd, const Uuid& expected, Clock& clock);

// The path of the running executable, for the child's argv[0].
std::optional<std::string> running_executable_path();

}  // namespace qv::clipboard
