#pragma once
// A private X server for tests: Xorg with the dummy driver and two 1920×1080
// outputs side by side (DUMMY0 primary at 0,0 and DUMMY1 at 1920,0),
// optionally with openbox as the window manager. Everything it starts is
// ended by process id when it goes away.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::platform::x11::testing {

// Runs argv with DISPLAY set; the child's standard output, or nothing when it
// could not run or failed.
std::optional<std::string> run_tool(const std::string& display, const std::vector<std::string>& argv);

class TestDisplay {
 public:
  static Result<std::unique_ptr<TestDisplay>> start(bool window_manager);
  // A single-screen Xvfb of that size (no window manager).
  static Result<std::unique_ptr<TestDisplay>> start_xvfb(uint32_t width, uint32_t height);
  ~TestDisplay();

  const std::string& name() const { return name_; }  // ":3"

 private:
  TestDisplay() = default;
  // Starts the server with -displayfd appended and takes the display it names.
  Status launch(std::vector<std::string> argv);
  std::string dir_;
  std::string name_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
};

// A child process that shows test windows (so they belong to another process
// than the test's own) until it is destroyed. Each spec line:
//   title x y width height rrggbb flags
// flags: "o" override-redirect (unmanaged, exactly placed), "m" managed.
class TestWindows {
 public:
  static Result<std::unique_ptr<TestWindows>> show(const std::string& helper, const std::string& display,
                                                   const std::vector<std::string>& specs);
  ~TestWindows();
  // Window ids in spec order.
  const std::vector<uint32_t>& ids() const { return ids_; }
  pid_t pid() const { return pid_; }

 private:
  TestWindows() = default;
  pid_t pid_ = -1;
  int to_child_ = -1;
  std::vector<uint32_t> ids_;
};

}  // namespace qv::platform::x11::testing
