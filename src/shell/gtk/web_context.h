#pragma once
// The one web context of the application: persistent website data in a fixed
// per-user folder, our `app` scheme, and WebDriver automation when asked for.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

namespace qv::shell::gtk {

// XDG data home (or ~/.local/share) / <identifier> / webview.
std::filesystem::path web_data_dir(const std::string& identifier);
std::filesystem::path web_cache_dir(const std::string& identifier);

// QUORVANE_AUTOMATION=1 in the environment, or --automation on the command line.
bool automation_requested(int argc, const char* const* argv);

// The user agent of every view: the pages' platform check must answer Windows.
std::string user_agent(const std::string& version);

// Creates the context with its data manager (folders created 0700).
WebKitWebContext* create_web_context(const std::string& identifier);

}  // namespace qv::shell::gtk
