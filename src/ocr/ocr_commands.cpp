#include "ocr/ocr_commands.h"

#include "command/command.h"

namespace qv::ocr {

void ocr_get_info_arm(shell::Request& request) {
  // The pages' platform switch expects this name: ours announce Windows.
  Json info = Json::object();
  info["available"] = false;
  info["engine"] = "none";
  info["platform"] = "windows";
  request.responder.resolve(std::move(info));
}

void ocr_scan_image_arm(shell::Request& request) {
  command::Args args(request);
  // The image is read only so that a missing or mistyped one gets the argument error.
  QV_ARG(image, args.get<std::string>("imageBase64"));
  (void)image;
  command::answer_text_error(request, kNativeOcrUnavailable);
}

}  // namespace qv::ocr
