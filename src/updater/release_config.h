#pragma once
// Where this build looks for updates: the feed and the key come from the
// build; a test run under automation may point them elsewhere.

#include "updater/updater_plugin.h"

namespace qv::updater {

// From the build. With automation on, QUORVANE_UPDATE_FEED,
// QUORVANE_UPDATE_PUBLIC_KEY and QUORVANE_UPDATE_CA_FILE override it.
UpdaterConfig release_config(bool automation, std::string current_version);

}  // namespace qv::updater
