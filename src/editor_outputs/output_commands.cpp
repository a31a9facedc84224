/*
 * Connects page commands to the editor-output functions. Each arm reads its named arguments
 * through command::Args, calls one function, and resolves the request with a string, a JSON label,
 * pin data or null. Any failure of that function is answered as a text error. The tests show that
 * a missing or mistyped argument gets an invalid-args text before the function runs. The pin arms
 * all work on the PinState kept by the app, and the thumbnail arm first has to obtain the screen
 * service.
 */
#include "editor_outputs/output_commands.h"

#include "app/run_events.h"
#include "command/command.h"
#include "editor_outputs/image_data_save.h"
#include "editor_outputs/pin_windows.h"
#include "editor_outputs/save_args.h"
#include "editor_outputs/save_file.h"
#include "editor_outputs/thumbnail_window.h"
#include "editor_outputs/webp_convert.h"
#include "screenshot/screen_access.h"

namespace qv::editor_outputs {

void save_file_arm(shell::Request& request) {
  auto args = read_save_args(request);
  if (!args.ok()) return command::answer_text_error(request, args.error());
  // The check uses data_size, the count of every element the page sent, not data.size(). The
  // reader stops storing bytes just past the limit. For example, 52,428,801 elements give "File
  // size (50 MB)..." with the full count, before save_file ever sees the bytes.
  if (args->data_size > kMaxSaveBytes) return command::answer_text_error(request, oversize_text(args->data_size));
  auto saved = save_file(args->path, args->data, SaveOptions{.no_replace = args->no_replace});
  if (!saved.ok()) return command::answer_text_error(request, saved.error());
  request.responder.resolve_string(std::move(*saved));
}

void convert_to_webp_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(image, args.get<std::string>("imageData"));
  QV_ARG(quality, args.optional<double>("quality"));
  // webp_quality turns the optional page value into the quality passed on, so an absent or null
  // quality is allowed.
  auto webp = convert_to_webp(image, webp_quality(quality));
  if (!webp.ok()) return command::answer_text_error(request, webp.error());
  request.responder.resolve_string(std::move(*webp));
}

void save_image_data_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(path, args.get<std::string>("path"));
  QV_ARG(image, args.get<std::string>("imageData"));
  QV_ARG(webp, args.optional<bool>("webp"));
  QV_ARG(quality, args.optional<double>("quality"));
  QV_ARG(no_replace, args.optional<bool>("noReplace"));
  // webp_quality is left empty unless "webp" is true. A quality sent without webp:true is read but
  // has no effect, and the image is written as decoded.
  ImageDataSave save{std::move(path), std::move(image), std::nullopt, no_replace.value_or(false)};
  if (webp.value_or(false)) save.webp_quality = webp_quality(quality);
  auto saved = save_image_data(save);
  if (!saved.ok()) return command::answer_text_error(request, saved.error());
  request.responder.resolve_string(std::move(*saved));
}

void show_pin_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(image, args.get<std::string>("imageBase64"));
  QV_ARG(width, args.get<uint32_t>("width"));
  QV_ARG(height, args.get<uint32_t>("height"));
  QV_ARG(pins, args.state<app::PinState>("state"));
  // Default hooks are used: the task really sleeps between polls and nothing runs between the two
  // locks.
  auto label = show_pin_window(*request.app, *pins, PinRequest{std::move(image), width, height});
  if (!label.ok()) return command::answer_text_error(request, label.error());
  // The label is answered as a JSON string, for example "pin-0", which the page passes back to
  // get_pin_data and close_pin_window.
  request.responder.resolve(Json(*label));
}

void get_pin_data_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(label, args.get<std::string>("label"));
  QV_ARG(pins, args.state<app::PinState>("state"));
  auto data = get_pin_data(*pins, label);
  // A label with no pin is not an error for the page; it resolves to null.
  if (!data) return command::answer_null(request);
  // The keys are snake_case, and width and height are the image's own size, not the window's.
  request.responder.resolve(Json{{"image_base64", data->image_base64}, {"width", data->width}, {"height", data->height}});
}

void close_pin_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(label, args.get<std::string>("label"));
  QV_ARG(pins, args.state<app::PinState>("state"));
  auto closed = close_pin_window(*request.app, *pins, label);
  if (!closed.ok()) return command::answer_text_error(request, closed.error());
  command::answer_null(request);
}

void close_all_pins_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(pins, args.state<app::PinState>("state"));
  auto closed = app::close_all_pin_windows(*request.app, *pins);
  if (!closed.ok()) return command::answer_text_error(request, closed.error());
  command::answer_null(request);
}

void show_thumbnail_window_arm(shell::Request& request) {
  // The Result holds something that is dereferenced once more to reach the service, hence the
  // double star below.
  auto screen = screenshot::screen_service(request.app.get());
  if (!screen.ok()) return command::answer_text_error(request, screen.error());
  auto shown = show_thumbnail_window(*request.app, **screen);
  if (!shown.ok()) return command::answer_text_error(request, shown.error());
  command::answer_null(request);
}

}  // namespace qv::editor_outputs
