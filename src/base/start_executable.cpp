#include "base/start_executable.h"

#include <system_error>

namespace qv {
namespace {

std::filesystem::path resolve() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

// Resolved before main runs, so nothing done later can change the answer.
const std::filesystem::path& kAtStart = start_executable();

}  // namespace

const std::filesystem::path& start_executable() {
  static const std::filesystem::path path = resolve();
  return path;
}

}  // namespace qv
