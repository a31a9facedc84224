// The exit path's view of the process-wide capture-worker registry.
#include "app/run_events.h"
#include "capture/worker/capture_worker_registry.h"

namespace qv::app {

RegistryState close_capture_registry_state() {
  auto registry = capture::capture_worker_registry();
  // The registry is closed first, and a poisoned registry then outranks whatever the close
  // reported.
  const bool drained = registry->close_capture_registry();
  if (registry->poisoned()) return RegistryState::Poisoned;
  return drained ? RegistryState::Drained : RegistryState::Busy;
}

RegistryState sweep_capture_registry_state() {
  // WorkersRemain, and any value outside the three cases, maps to Busy.
  switch (capture::sweep_capture_registry()) {
    case capture::SweepResult::Drained:
      return RegistryState::Drained;
    case capture::SweepResult::Poisoned:
      return RegistryState::Poisoned;
    case capture::SweepResult::WorkersRemain:
      break;
  }
  return RegistryState::Busy;
}

}  // namespace qv::app
