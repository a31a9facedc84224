#pragma once
// The script injected at document start into every page: window.__QUORVANE__.
#include <string>

namespace qv::shell::gtk {
// The bridge for the window with this label.
std::string bridge_script(const std::string& label);
// Names the page of a window that was loaded without a label.
std::string name_script(const std::string& label);
// The script that hands one event to a page's bridge.
std::string dispatch_script(const std::string& event, const std::string& payload_json, const std::string& source);
}  // namespace qv::shell::gtk
