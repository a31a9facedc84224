#pragma once
// A scripted overlay focus service: records every call in order and fails
// the calls it is told to.

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/overlay_focus.h"

namespace qv::platform {

class FakeOverlayFocus final : public OverlayFocusService {
 public:
  struct Call {
    std::string op;  // "topmost", "fit", "foreground"
    uint64_t window = 0;
    DesktopRect rect;
  };

  Status make_topmost(uint64_t window) override;
  Status fit_to(uint64_t window, const DesktopRect& rect) override;
  Status set_foreground(uint64_t window) override;

  void fail(const std::string& op);
  std::vector<Call> calls() const;
  std::vector<Call> calls(const std::string& op) const;

 private:
  Status record(Call call);
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::set<std::string> failing_;
};

}  // namespace qv::platform
