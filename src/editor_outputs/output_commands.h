#pragma once
// Command arms of the editor's outputs: files, WebP, pins and the thumbnail.

#include "shell/request.h"

namespace qv::editor_outputs {

void save_file_arm(shell::Request& request);
void convert_to_webp_arm(shell::Request& request);
// Our own: an image given as Base64 (a PNG optionally written as WebP), saved as save_file saves.
void save_image_data_arm(shell::Request& request);
void show_pin_window_arm(shell::Request& request);
void get_pin_data_arm(shell::Request& request);
void close_pin_window_arm(shell::Request& request);
void close_all_pins_arm(shell::Request& request);
void show_thumbnail_window_arm(shell::Request& request);

}  // namespace qv::editor_outputs
