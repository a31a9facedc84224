/*
 * Routes every overlay focus call through record. record appends the call under the mutex, then
 * fails it with "<op> refused" if fail named that op, so a failing call is still logged. calls(op)
 * filters a snapshot taken by calls(), so the mutex is not held while it filters.
 */
#include "platform/fake/overlay_focus_fake.h"

namespace qv::platform {

Status FakeOverlayFocus::make_topmost(uint64_t window) { return record({"topmost", window, {}}); }
Status FakeOverlayFocus::fit_to(uint64_t window, const DesktopRect& rect) { return record({"fit", window, rect}); }
Status FakeOverlayFocus::set_foreground(uint64_t window) { return record({"foreground", window, {}}); }

void FakeOverlayFocus::fail(const std::string& op) {
  std::lock_guard lock(mutex_);
  failing_.insert(op);
}

std::vector<FakeOverlayFocus::Call> FakeOverlayFocus::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<FakeOverlayFocus::Call> FakeOverlayFocus::calls(const std::string& op) const {
  std::vector<Call> out;
  for (auto& c : calls())
    if (c.op == op) out.push_back(c);
  return out;
}

Status FakeOverlayFocus::record(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  if (failing_.count(call.op)) return Err{call.op + " refused"};
  return {};
}

}  // namespace qv::platform
