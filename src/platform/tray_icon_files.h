#pragma once
// The tray icon's image file: status-notifier hosts load the icon by name from
// a folder, so each run writes "quorvane-tray-<pid>.png" into the private
// temporary folder and removes it at exit. A run that crashed leaves its file;
// the next start sweeps those of processes that are gone.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qv::platform {

// "quorvane-tray-<pid>" (the icon name; the file adds ".png").
std::string tray_icon_name(pid_t pid);

// Removes the icon files in dir whose process no longer runs; files of live
// processes (another instance under test, say) and everything else stay.
void sweep_stale_tray_icons(const std::filesystem::path& dir);

}  // namespace qv::platform
