/*
 * Keeps a mutex-guarded set of known window handles, an optional focused handle and a log of every
 * foreground request. set_foreground logs the handle before checking it, so refused requests also
 * appear in focus_requests, and it moves the focus only to a handle added earlier. remove_window
 * also drops the focus when it sat on that window.
 */
#include "platform/fake/focus_fake.h"

namespace qv::platform {

std::optional<uint64_t> FakeFocusService::foreground_window() {
  std::lock_guard lock(mutex_);
  return focused_;
}

bool FakeFocusService::is_window(uint64_t handle) {
  std::lock_guard lock(mutex_);
  return windows_.count(handle) != 0;
}

bool FakeFocusService::set_foreground(uint64_t handle) {
  std::lock_guard lock(mutex_);
  requests_.push_back(handle);
  if (!windows_.count(handle)) return false;
  focused_ = handle;
  return true;
}

void FakeFocusService::add_window(uint64_t handle) {
  std::lock_guard lock(mutex_);
  windows_.insert(handle);
}

void FakeFocusService::remove_window(uint64_t handle) {
  std::lock_guard lock(mutex_);
  windows_.erase(handle);
  if (focused_ == handle) focused_.reset();
}

void FakeFocusService::set_focused(std::optional<uint64_t> handle) {
  std::lock_guard lock(mutex_);
  focused_ = handle;
}

std::vector<uint64_t> FakeFocusService::focus_requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace qv::platform
