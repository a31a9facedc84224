// The one command table of the core. Each subsystem has its own section, one
// line per command: name, owning subsystem, mode, arm. Names are matched
// exactly; arms live with their subsystem.
#include "app/dispatcher.h"
#include "app/dispatcher_commands.h"
#include "app/main_window.h"
#include "app/support_trace.h"
#include "capture/cleanup/commands.h"
#include "capture/session/commands.h"
#include "screenshot/capture_commands.h"
#include "screenshot/monitor_commands.h"
#include "screenshot/window_commands.h"
#include "tray/tray_commands.h"

namespace qv::app {
namespace {

using command::CommandRow;
using command::Mode;

constexpr CommandRow kTable[] = {
    // 1. Application core
    {"clipboard_image_capability", 1, Mode::Sync, clipboard_image_capability_arm},
    {"get_desktop_dir", 1, Mode::Sync, get_desktop_dir_arm},
    {"get_pictures_dir", 1, Mode::Sync, get_pictures_dir_arm},
    {"hide_to_tray", 1, Mode::Sync, hide_to_tray_arm},
    {"hide_window", 1, Mode::Sync, hide_window_arm},
    {"is_wayland_session", 1, Mode::Sync, is_wayland_session_arm},
    {"mark_main_window_ready", 1, Mode::Sync, mark_main_window_ready_arm},
    {"set_close_to_tray", 1, Mode::Sync, set_close_to_tray_arm},
    {"show_window", 1, Mode::Sync, show_window_arm},
    {"write_support_trace", 1, Mode::Async, write_support_trace_arm},

    // 2. Capture sessions and workers
    {"acknowledge_legacy_consumer", 2, Mode::Async, capture::acknowledge_legacy_consumer_arm},
    {"acquire_capture", 2, Mode::Async, capture::acquire_capture_arm},
    {"cancel_capture", 2, Mode::Async, capture::cancel_capture_arm},
    {"begin_finalize", 2, Mode::Sync, capture::begin_finalize_arm},
    {"capture_session_view", 2, Mode::Sync, capture::capture_session_view_arm},
    {"capture_status", 2, Mode::Sync, capture::capture_status_arm},
    {"install_finalized_png", 2, Mode::Sync, capture::install_finalized_png_arm},
    {"recover_finalize", 2, Mode::Sync, capture::recover_finalize_arm},
    {"transition_capture", 2, Mode::Sync, capture::transition_capture_arm},

    // 3. Screen capture
    {"capture_all_monitors_combined", 3, Mode::Async, screenshot::capture_all_monitors_combined_arm},
    {"capture_fullscreen", 3, Mode::Async, screenshot::capture_fullscreen_arm},
    {"capture_monitor", 3, Mode::Async, screenshot::capture_monitor_arm},
    {"capture_region", 3, Mode::Async, screenshot::capture_region_arm},
    {"capture_region_from_monitor", 3, Mode::Async, screenshot::capture_region_from_monitor_arm},
    {"capture_window", 3, Mode::Async, screenshot::capture_window_arm},
    {"check_accessibility_permission", 3, Mode::Sync, screenshot::permission_granted_arm},
    {"check_screen_permission", 3, Mode::Sync, screenshot::permission_granted_arm},
    {"check_wayland", 3, Mode::Sync, screenshot::check_wayland_arm},
    {"get_monitors", 3, Mode::Sync, screenshot::get_monitors_arm},
    {"get_monitors_with_dpi", 3, Mode::Sync, screenshot::get_monitors_with_dpi_arm},
    {"get_window_thumbnail", 3, Mode::Async, screenshot::get_window_thumbnail_arm},
    {"get_windows", 3, Mode::Async, screenshot::get_windows_arm},
    {"open_accessibility_settings", 3, Mode::Sync, screenshot::open_settings_arm},
    {"open_screen_recording_settings", 3, Mode::Sync, screenshot::open_settings_arm},
    {"request_accessibility_permission", 3, Mode::Sync, screenshot::permission_granted_arm},
    {"request_screen_permission", 3, Mode::Sync, screenshot::permission_granted_arm},

    // 4. Region overlay, countdown and quick markup
    {"clear_screenshot_data", 4, Mode::Sync, clear_screenshot_data_arm},
    {"get_cursor_monitor", 4, Mode::Sync, screenshot::get_cursor_monitor_arm},
    {"get_screenshot_data", 4, Mode::Sync, get_screenshot_data_arm},
    {"take_screenshot_data", 4, Mode::Sync, take_screenshot_data_arm},

    // 5. Editor, beautifier, export and pins

    // 6. Clipboard transfer

    // 7. Tray, shortcuts and settings
    {"update_tray_language", 7, Mode::Sync, tray::update_tray_language_arm},
    {"update_tray_shortcuts", 7, Mode::Sync, tray::update_tray_shortcuts_arm},

    // 8. Scrolling capture and GIF recording

    // 9. Upload and upload history

    // 10. OCR and translation
};

}  // namespace

std::span<const CommandRow> command_table() { return kTable; }

}  // namespace qv::app
