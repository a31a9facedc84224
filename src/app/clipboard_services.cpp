/*
 * Connects the process-wide clipboard to the rest of the core. It routes its trace lines to the
 * support trace and gives the capture clean-up context a way to clean up the clipboard operations
 * a capture owns. The other functions forward to the clipboard module for reaping helpers and
 * preparing spares. apply_automation_clipboard_refusals optionally wraps the helper spawn hook for
 * tests.
 */
#include "app/clipboard_services.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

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

void use_clipboard_helper_spares() { clipboard::use_helper_spare(clipboard::process_clipboard().services); }

void start_clipboard_helper_spare() { clipboard::prepare_clipboard_helper(clipboard::process_clipboard()); }

void apply_automation_clipboard_refusals() {
  const char* text = std::getenv("QUORVANE_E2E_CLIPBOARD_REFUSALS");
  int count = 0;
  // An unset, unparsable or non-positive value changes nothing. from_chars parses the leading
  // digits, so "3x" counts as 3.
  if (!text || std::from_chars(text, text + std::strlen(text), count).ec != std::errc() || count <= 0) return;
  auto& services = clipboard::process_clipboard().services;
  auto left = std::make_shared<std::atomic<int>>(count);
  // Wraps the spawn hook that was installed before this call, so this must run after anything else
  // that sets services.spawn.
  services.spawn = [spawn = services.spawn, left](const clipboard::HelperLaunch& launch) {
    // fetch_sub returns the previous count. For N = 2 the first two launches see 2 and 1 and are
    // altered, and from the third on the original launch goes through unchanged.
    if (left->fetch_sub(1) <= 0) return spawn(launch);
    auto refused = launch;
    // Inverting every bit of the inode gives an identity that no longer matches the payload file.
    refused.identity.inode = ~launch.identity.inode;
    return spawn(refused);
  };
}

}  // namespace qv::app
