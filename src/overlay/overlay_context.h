#pragma once
// What the overlay code reaches outside itself without naming a backend: the
// clock its pauses and the focus timeout run on, the desktop focus service,
// the sink of its developer diagnostics (standard error by default), and the
// support trace (none by default).

#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "platform/overlay_focus.h"

namespace qv::overlay {

Clock& overlay_clock();
void set_overlay_clock(Clock* clock);  // nullptr: the system clock

void overlay_diagnostic(const std::string& line);
void set_overlay_diagnostic_sink(std::function<void(const std::string&)> sink);  // nullptr: stderr

using OverlayTraceSink = std::function<void(const std::string& event, const std::string& detail)>;
void overlay_support_trace(const std::string& event, const std::string& detail);
void set_overlay_trace_sink(OverlayTraceSink sink);  // nullptr: dropped

}  // namespace qv::overlay
