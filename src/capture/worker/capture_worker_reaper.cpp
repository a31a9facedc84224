// The one reaper thread: every 5 ms it joins ended workers and files their
// outcomes. It holds only a weak reference, so it ends with its registry.

#include <chrono>
#include <thread>

#include "base/thread_name.h"
#include "capture/worker/capture_worker_registry.h"

namespace qv::capture {

inline constexpr std::string_view kCaptureReaperThreadName = "quorvane-capture-reaper";
inline constexpr auto kReaperPass = std::chrono::milliseconds(5);

void CaptureWorkerRegistry::start_reaper() {
  std::weak_ptr<CaptureWorkerRegistry> weak = weak_from_this();
  try {
    std::thread([weak] {
      set_current_thread_name(kCaptureReaperThreadName);
      while (true) {
        {
          auto registry = weak.lock();
          if (!registry) return;
          registry->reap_once();
        }
        std::this_thread::sleep_for(kReaperPass);
      }
    }).detach();
  } catch (...) {
    // Without a reaper no worker could ever be filed: admit none.
    auto guard = lock();
    phase_ = CaptureRegistryPhase::Closed;
  }
}

}  // namespace qv::capture
