#pragma once
// The application's identity, shared by the window title, the tray, the
// support trace and the local data folder.

namespace qv::app {

inline constexpr const char* kProductName = "Quorvane";
inline constexpr const char* kVersion = "1.26.2";
inline constexpr const char* kIdentifier = "app.quorvane";
inline constexpr const char* kMainWindowLabel = "main";

}  // namespace qv::app
