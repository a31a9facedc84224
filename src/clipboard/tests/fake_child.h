/*
 * Stands in for a helper process. Polls are answered from a script shared with the test, and kill
 * only records itself, so exit, reaping and destruction can be steered and observed. The script
 * outlives the child, so kills and destroyed stay readable after it is gone.
 */
#pragma once
// A scripted helper child for the supervision and registry tests.

#include <atomic>
#include <deque>
#include <memory>

#include "clipboard/helper_process.h"

namespace qv::clipboard::testing {

struct FakeChildScript {
  std::deque<PollResult> polls;      // answered in turn, then Nothing (or Exited once killed)
  bool dies_when_killed = true;
  bool wait_succeeds = true;
  std::atomic<int> kills{0};
  std::atomic<bool> destroyed{false};
};

class FakeChild : public HelperChild {
 public:
  explicit FakeChild(std::shared_ptr<FakeChildScript> s) : s_(std::move(s)) {}
  ~FakeChild() override { s_->destroyed = true; }
  PollResult poll() override {
    if (!s_->polls.empty()) {
      auto r = s_->polls.front();
      s_->polls.pop_front();
      // Ready is remembered for ready_seen.
      if (r.kind == PollResult::Kind::Ready) ready_ = true;
      return r;
    }
    if (killed_ && s_->dies_when_killed) return {PollResult::Kind::Exited};
    return {};
  }
  void kill() override {
    killed_ = true;
    ++s_->kills;
  }
  bool wait() override { return s_->wait_succeeds; }
  bool ready_seen() const override { return ready_; }

 private:
  std::shared_ptr<FakeChildScript> s_;
  bool killed_ = false;
  bool ready_ = false;
};

}  // namespace qv::clipboard::testing
