#pragma once
// The recording section of the command table: the GIF recording's and the
// scrolling capture's commands and the recording chrome (toolbars and border
// windows).

#include "recording/gif/gif_services.h"
#include "recording/scroll_services.h"
#include "shell/app.h"
#include "shell/request.h"

namespace qv::recording {

// The temporary folder the application hands large results through; tests
// manage their own.
struct ScrollResultFolder {
  std::filesystem::path path;
};

ScrollServices scroll_services_for(const shell::AppPtr& app);

GifServices gif_services_for(const shell::AppPtr& app);

void start_gif_recording_arm(shell::Request& request);
void get_recording_status_arm(shell::Request& request);
void stop_gif_recording_arm(shell::Request& request);
void cancel_gif_recording_arm(shell::Request& request);

void start_scroll_capture_arm(shell::Request& request);
void get_scroll_capture_status_arm(shell::Request& request);
void stop_scroll_capture_arm(shell::Request& request);
void cancel_scroll_capture_arm(shell::Request& request);
void cleanup_scroll_capture_result_arm(shell::Request& request);

void show_recording_toolbar_arm(shell::Request& request);
void close_recording_toolbar_arm(shell::Request& request);
void show_scrolling_toolbar_arm(shell::Request& request);
void close_scrolling_toolbar_arm(shell::Request& request);
void show_recording_border_arm(shell::Request& request);
void close_recording_border_arm(shell::Request& request);

}  // namespace qv::recording
