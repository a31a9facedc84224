#include "app/clipboard_services.h"

#include "app/neighbours.h"
#include "app/support_trace.h"
#include "capture/cleanup/cleanup_context.h"
#include "clipboard/registry.h"

namespace qv::app {

bool reap_clipboard_helpers() { return clipboard::reap_clipboard_helpers(clipboard::process_clipboard()); }

void connect_clipboard_transfer() {
  auto& clip = clipboard::process_clipboard();
  clip.services.trace = [](std::string_view event, const std::string& detail) {
    (void)append_support_trace_event(event, detail);
  };
  capture::process_cleanup_context().payloads = [](const Uuid& operation_id) {
    return clipboard::cleanup_owned_clipboard_operations_task(clipboard::process_clipboard(), operation_id);
  };
}

}  // namespace qv::app
