/*
 * Keeps the overlay code's replaceable hooks in function-local statics: a clock pointer that is
 * read and written atomically, and two sinks that share one mutex. The emitters copy a sink under
 * that lock and call the copy after releasing it, so a sink may install another sink without
 * deadlocking.
 */
#include "overlay/overlay_context.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qv::overlay {
namespace {

std::atomic<Clock*> clock_override{nullptr};

// One mutex guards both the diagnostic sink and the trace sink.
std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

OverlayTraceSink& trace_sink() {
  static OverlayTraceSink s;
  return s;
}

}  // namespace

Clock& overlay_clock() {
  Clock* c = clock_override.load();
  return c ? *c : system_clock();
}

void set_overlay_clock(Clock* clock) { clock_override.store(clock); }

void overlay_diagnostic(const std::string& line) {
  std::function<void(const std::string&)> s;
  {
    std::lock_guard lock(sink_mutex());
    s = sink();
  }
  if (s) return s(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

void set_overlay_diagnostic_sink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sink_mutex());
  sink() = std::move(s);
}

void overlay_support_trace(const std::string& event, const std::string& detail) {
  OverlayTraceSink s;
  {
    std::lock_guard lock(sink_mutex());
    s = trace_sink();
  }
  if (s) s(event, detail);
}

void set_overlay_trace_sink(OverlayTraceSink s) {
  std::lock_guard lock(sink_mutex());
  trace_sink() = std::move(s);
}

}  // namespace qv::overlay
