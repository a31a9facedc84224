#pragma once
// The application name of a process: the Name of the desktop entry that
// launches its executable (or whose StartupWMClass is the window's class),
// else the executable's file name. The desktop entries are indexed once and
// the index is reused for a few seconds, as a window list asks per window.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::platform::x11 {

class AppNames {
 public:
  // pid: the window's owner; class_name: its WM_CLASS class. Empty when the
  // process's executable cannot be read.
  std::string lookup(int64_t pid, const std::string& class_name);

 private:
  struct Index {
    std::unordered_map<std::string, std::string> by_executable;  // file name -> entry name
    std::unordered_map<std::string, std::string> by_class;       // lower-case class -> entry name
  };
  const Index& index();

  std::mutex mutex_;
  Index index_;
  std::chrono::steady_clock::time_point built_{};
  bool have_index_ = false;
};

// "/usr/bin/gedit" -> "gedit"; the kernel's " (deleted)" suffix is dropped.
std::string executable_file_name(const std::string& link_target);

}  // namespace qv::platform::x11
