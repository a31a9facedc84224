#pragma once
// A desktop of numbered windows for tests: which exist, which has the focus,
// and every focus request made.

#include <mutex>
#include <set>
#include <vector>

#include "platform/focus.h"

namespace qv::platform {

class FakeFocusService final : public FocusService {
 public:
  std::optional<uint64_t> foreground_window() override;
  bool is_window(uint64_t handle) override;
  bool set_foreground(uint64_t handle) override;

  void add_window(uint64_t handle);
  void remove_window(uint64_t handle);
  void set_focused(std::optional<uint64_t> handle);
  std::vector<uint64_t> focus_requests() const;

 private:
  mutable std::mutex mutex_;
  std::set<uint64_t> windows_;
  std::optional<uint64_t> focused_;
  std::vector<uint64_t> requests_;
};

}  // namespace qv::platform
