// The one command table of the core: a section per module, one line per
// command (name, mode, arm). Names are matched exactly; arms live with their
// module. An arm that can wait (a capture, a poll, a clean-up retry, a file)
// is Mode::Blocking, so it never holds one of the runtime's fixed workers.
#include "app/dispatcher.h"
#include "app/dispatcher_commands.h"
#include "app/main_window.h"
#include "app/startup_config.h"
#include "app/support_trace.h"
#include "capture/cleanup/commands.h"
#include "capture/markup/commands.h"
#include "capture/session/commands.h"
#include "clipboard/commands.h"
#include "countdown/commands.h"
#include "editor_outputs/output_commands.h"
#include "ocr/ocr_commands.h"
#include "overlay/commands.h"
#include "recording/recording_commands.h"
#include "screenshot/capture_commands.h"
#include "screenshot/monitor_commands.h"
#include "screenshot/window_commands.h"
#include "secrets/secret_commands.h"
#include "shortcuts/shortcut_commands.h"
#include "translation/popup_commands.h"
#include "translation/translation_commands.h"
#include "tray/tray_commands.h"
#include "upload/upload_commands.h"

namespace qv::app {
namespace {

using command::CommandRow;
using command::Mode;

// Each row is a name, a mode and an arm, and save_file and install_finalized_png also pass
// command::ArgText::Streamed. An arm may serve several names: permission_granted_arm answers four
// permission commands and open_settings_arm two. Only detect_language, delete_cloud_upload and
// upload_to_cloud are Mode::Async. set_start_minimized sits under shortcuts but uses the app's own
// arm. The rows are sorted by name within each section.
constexpr CommandRow kTable[] = {
    // app
    {"get_desktop_dir", Mode::Sync, get_desktop_dir_arm},
    {"get_pictures_dir", Mode::Sync, get_pictures_dir_arm},
    {"hide_to_tray", Mode::Sync, hide_to_tray_arm},
    {"hide_window", Mode::Sync, hide_window_arm},
    {"is_wayland_session", Mode::Sync, is_wayland_session_arm},
    {"mark_main_window_ready", Mode::Sync, mark_main_window_ready_arm},
    {"set_close_to_tray", Mode::Sync, set_close_to_tray_arm},
    {"show_window", Mode::Sync, show_window_arm},
    {"write_support_trace", Mode::Blocking, write_support_trace_arm},

    // capture
    {"acknowledge_legacy_consumer", Mode::Blocking, capture::acknowledge_legacy_consumer_arm},
    {"acquire_capture", Mode::Blocking, capture::acquire_capture_arm},
    {"begin_finalize", Mode::Sync, capture::begin_finalize_arm},
    {"cancel_capture", Mode::Blocking, capture::cancel_capture_arm},
    {"capture_session_view", Mode::Sync, capture::capture_session_view_arm},
    {"capture_status", Mode::Sync, capture::capture_status_arm},
    {"install_finalized_png", Mode::Sync, capture::install_finalized_png_arm, command::ArgText::Streamed},
    {"recover_finalize", Mode::Sync, capture::recover_finalize_arm},
    {"transition_capture", Mode::Sync, capture::transition_capture_arm},

    // clipboard
    {"clipboard_image_capability", Mode::Sync, clipboard::clipboard_image_capability_arm},
    {"copy_image_to_clipboard", Mode::Blocking, clipboard::copy_image_to_clipboard_arm},
    {"request_restart", Mode::Blocking, clipboard::request_restart_arm},
    {"stop_clipboard_operation", Mode::Sync, clipboard::stop_clipboard_operation_arm},

    // countdown
    {"close_countdown_window", Mode::Blocking, countdown::close_countdown_window_arm},
    {"show_countdown_window", Mode::Blocking, countdown::show_countdown_window_arm},

    // editor outputs: saved files, WebP, pins, the capture thumbnail. A save's
    // byte array is read as a stream in its task; encodes and file writes stay
    // off the thread that delivers the request.
    {"close_all_pins", Mode::Sync, editor_outputs::close_all_pins_arm},
    {"close_pin_window", Mode::Sync, editor_outputs::close_pin_window_arm},
    {"convert_to_webp", Mode::Blocking, editor_outputs::convert_to_webp_arm},
    {"get_pin_data", Mode::Sync, editor_outputs::get_pin_data_arm},
    {"save_file", Mode::Blocking, editor_outputs::save_file_arm, command::ArgText::Streamed},
    {"save_image_data", Mode::Blocking, editor_outputs::save_image_data_arm},
    {"show_pin_window", Mode::Blocking, editor_outputs::show_pin_window_arm},
    {"show_thumbnail_window", Mode::Sync, editor_outputs::show_thumbnail_window_arm},

    // ocr: the pages recognise text themselves; these answer that no native engine exists
    {"ocr_get_info", Mode::Sync, ocr::ocr_get_info_arm},
    {"ocr_scan_image", Mode::Sync, ocr::ocr_scan_image_arm},

    // overlay
    {"clear_screenshot_data", Mode::Sync, overlay::clear_screenshot_data_arm},
    {"close_overlay_capture", Mode::Blocking, overlay::close_overlay_capture_arm},
    {"close_overlay_window", Mode::Blocking, overlay::close_overlay_window_arm},
    {"get_overlay_capture_continuation", Mode::Sync, overlay::get_overlay_capture_continuation_arm},
    {"get_overlay_monitor_for_window", Mode::Sync, overlay::get_overlay_monitor_for_window_arm},
    {"get_screenshot_data", Mode::Sync, overlay::get_screenshot_data_arm},
    {"promote_overlay_to_quick_markup", Mode::Blocking, overlay::promote_overlay_to_quick_markup_arm},
    {"show_overlay_window_all_monitors", Mode::Blocking, overlay::show_overlay_window_all_monitors_arm},
    {"show_overlay_window_on_monitor", Mode::Blocking, overlay::show_overlay_window_on_monitor_arm},
    {"take_screenshot_data", Mode::Sync, overlay::take_screenshot_data_arm},

    // quick markup: the completions of a quick-markup session
    {"cancel_quick_markup_session", Mode::Blocking, capture::cancel_quick_markup_session_arm},
    {"complete_quick_markup_copy", Mode::Blocking, capture::complete_quick_markup_copy_arm},
    {"complete_quick_markup_save", Mode::Blocking, capture::complete_quick_markup_save_arm},

    // recording
    {"cancel_gif_recording", Mode::Blocking, recording::cancel_gif_recording_arm},
    {"cancel_scroll_capture", Mode::Blocking, recording::cancel_scroll_capture_arm},
    {"cleanup_scroll_capture_result", Mode::Sync, recording::cleanup_scroll_capture_result_arm},
    {"close_recording_border", Mode::Sync, recording::close_recording_border_arm},
    {"close_recording_toolbar", Mode::Sync, recording::close_recording_toolbar_arm},
    {"close_scrolling_toolbar", Mode::Sync, recording::close_scrolling_toolbar_arm},
    {"get_recording_status", Mode::Sync, recording::get_recording_status_arm},
    {"get_scroll_capture_status", Mode::Sync, recording::get_scroll_capture_status_arm},
    {"show_recording_border", Mode::Sync, recording::show_recording_border_arm},
    {"show_recording_toolbar", Mode::Sync, recording::show_recording_toolbar_arm},
    {"show_scrolling_toolbar", Mode::Sync, recording::show_scrolling_toolbar_arm},
    {"start_gif_recording", Mode::Sync, recording::start_gif_recording_arm},
    {"start_scroll_capture", Mode::Sync, recording::start_scroll_capture_arm},
    {"stop_gif_recording", Mode::Blocking, recording::stop_gif_recording_arm},
    {"stop_scroll_capture", Mode::Blocking, recording::stop_scroll_capture_arm},

    // screenshot
    {"capture_all_monitors_combined", Mode::Blocking, screenshot::capture_all_monitors_combined_arm},
    {"capture_fullscreen", Mode::Blocking, screenshot::capture_fullscreen_arm},
    {"capture_monitor", Mode::Blocking, screenshot::capture_monitor_arm},
    {"capture_region", Mode::Blocking, screenshot::capture_region_arm},
    {"capture_region_from_monitor", Mode::Blocking, screenshot::capture_region_from_monitor_arm},
    {"capture_window", Mode::Blocking, screenshot::capture_window_arm},
    {"check_accessibility_permission", Mode::Sync, screenshot::permission_granted_arm},
    {"check_screen_permission", Mode::Sync, screenshot::permission_granted_arm},
    {"check_wayland", Mode::Sync, screenshot::check_wayland_arm},
    {"get_cursor_monitor", Mode::Sync, screenshot::get_cursor_monitor_arm},
    {"get_monitors", Mode::Sync, screenshot::get_monitors_arm},
    {"get_monitors_with_dpi", Mode::Sync, screenshot::get_monitors_with_dpi_arm},
    {"get_window_thumbnail", Mode::Blocking, screenshot::get_window_thumbnail_arm},
    {"get_windows", Mode::Blocking, screenshot::get_windows_arm},
    {"open_accessibility_settings", Mode::Sync, screenshot::open_settings_arm},
    {"open_screen_recording_settings", Mode::Sync, screenshot::open_settings_arm},
    {"request_accessibility_permission", Mode::Sync, screenshot::permission_granted_arm},
    {"request_screen_permission", Mode::Sync, screenshot::permission_granted_arm},

    // secrets: only the main window's page is answered
    {"delete_ai_api_key", Mode::Blocking, secrets::delete_ai_api_key_arm},
    {"read_ai_api_key", Mode::Blocking, secrets::read_ai_api_key_arm},
    {"save_ai_api_key", Mode::Blocking, secrets::save_ai_api_key_arm},

    // shortcuts: global capture shortcuts, PrintScreen, the start-minimized file
    {"set_printscreen_enabled", Mode::Sync, shortcuts::set_printscreen_enabled_arm},
    {"set_start_minimized", Mode::Blocking, set_start_minimized_arm},
    {"update_shortcuts", Mode::Sync, shortcuts::update_shortcuts_arm},

    // translation: each call builds its own client (which loads the CA store)
    // and is answered from the network thread
    {"close_translation_popup", Mode::Sync, translation::close_translation_popup_arm},
    {"detect_language", Mode::Async, translation::detect_language_arm},
    {"show_translation_popup", Mode::Sync, translation::show_translation_popup_arm},
    {"test_ai_connection", Mode::Blocking, translation::test_ai_connection_arm},
    {"translate_text", Mode::Blocking, translation::translate_text_arm},

    // tray
    {"update_tray_language", Mode::Sync, tray::update_tray_language_arm},
    {"update_tray_shortcuts", Mode::Sync, tray::update_tray_shortcuts_arm},

    // upload
    {"add_upload_history", Mode::Blocking, upload::add_upload_history_arm},
    {"clear_upload_history", Mode::Blocking, upload::clear_upload_history_arm},
    {"delete_cloud_upload", Mode::Async, upload::delete_cloud_upload_arm},
    {"get_upload_history", Mode::Blocking, upload::get_upload_history_arm},
    {"upload_to_cloud", Mode::Async, upload::upload_to_cloud_arm},
};

}  // namespace

// The span views the constexpr array, which lives for the whole program, so callers may keep it.
std::span<const CommandRow> command_table() { return kTable; }

}  // namespace qv::app
