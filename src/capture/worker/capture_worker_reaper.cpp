// The one reaper thread: every 5 ms while workers are live it joins ended
// ones and files their outcomes; otherwise it sleeps until an admission. It
// holds only a weak reference, so it ends with its registry.

#include <chrono>
#include <thread>

#include "base/thread_name.h"
#include "capture/worker/capture_worker_registry.h"

namespace qv::capture {

inline constexpr std::string_view kCaptureReaperThreadName = "quorvane-capture-reaper";
inline constexpr auto kReaperPass = std::chrono::milliseconds(5);

void CaptureWorkerRegistry::start_reaper() {
  std::weak_ptr<CaptureWorkerRegistry> weak = weak_from_this();
  std::shared_ptr<ReaperWake> wake = reaper_wake_;
  try {
    std::thread([weak, wake] {
      set_current_thread_name(kCaptureReaperThreadName);
      while (true) {
        bool idle = false;
        {
          auto registry = weak.lock();
          if (!registry) return;
          registry->reap_once();
          idle = registry->counts().live == 0;
        }
        // With nothing live there is nothing to join until the next admission
        // (or the registry's end, which rings too).
        if (idle) {
          wake->wait();
        } else {
          std::this_thread::sleep_for(kReaperPass);
        }
      }
    }).detach();
  } catch (...) {
    // Without a reaper no worker could ever be filed: admit none.
    auto guard = lock();
    phase_ = CaptureRegistryPhase::Closed;
  }
}

}  // namespace qv::capture
