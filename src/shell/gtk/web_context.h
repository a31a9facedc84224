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

// Automation lets WebDriver drive every window, so only the test harness may
// turn it on: QUORVANE_AUTOMATION=1 in the environment, never an argument
// alone (WebDriver passes --automation to any browser it starts).
bool automation_requested();

// Without automation, WebKit must not open its inspector listeners: it would
// serve every page, unauthenticated, to anyone on the machine. Call before
// the first web context exists.
void drop_inspector_server_variables();

// The user agent of every view: the pages' platform check must answer Windows.
std::string user_agent(const std::string& version);

// Creates the context with its data manager (folders created 0700).
WebKitWebContext* create_web_context(const std::string& identifier);

}  // namespace qv::shell::gtk
