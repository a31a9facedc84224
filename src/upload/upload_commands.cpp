/*
 * Command handlers for upload, delete and the upload history. Each looks up the app's upload
 * services and answers "Upload is not available" when there are none; otherwise it calls the
 * matching upload or history function and turns the result into a resolve or a rejection carrying
 * the error text. Upload and delete answer later, from their completion callbacks; the history
 * commands answer before returning.
 */
#include "upload/upload_commands.h"

#include "command/command.h"
#include "upload/upload_services.h"

namespace qv::upload {
namespace {

constexpr const char* kNoServices = "Upload is not available";

// Holds the app only weakly, so pending work does not keep it alive; once the app is gone,
// run_blocking drops the work and progress events go nowhere.
UploadContext context_for(const UploadServices& services, const shell::AppPtr& app) {
  UploadContext c;
  c.transport = services.transport;
  c.config = services.config;
  c.api_key = services.api_key;
  std::weak_ptr<shell::App> weak = app;
  c.run_blocking = [weak](std::function<void()> work) {
    if (auto a = weak.lock()) a->runtime().spawn_blocking(std::move(work));
  };
  // Without a clock in the services, the system clock is used.
  c.unix_seconds = services.unix_seconds ? services.unix_seconds : system_unix_seconds;
  c.progress = [weak](const Json& payload) {
    // A failed delivery is not the upload's failure.
    if (auto a = weak.lock()) a->emit(kUploadProgressEvent, payload);
  };
  return c;
}

}  // namespace

void upload_to_cloud_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(base64, args.get<std::string>("base64Data"));
  QV_ARG(provider, args.get<std::string>("provider"));
  auto services = upload_services(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  // The callback keeps its own copy of the responder, as it may run after this handler returns.
  auto responder = request.responder;
  upload_to_cloud(context_for(*services, request.app), std::move(base64), std::move(provider),
                  [responder](Result<UploadRecord> result) {
                    if (result.ok()) responder.resolve(to_json(*result));
                    else responder.reject(Json(result.error()));
                  });
}

void delete_cloud_upload_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(delete_hash, args.get<std::string>("deleteHash"));
  QV_ARG(provider, args.get<std::string>("provider"));
  auto services = upload_services(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  auto responder = request.responder;
  delete_cloud_upload(context_for(*services, request.app), std::move(delete_hash), std::move(provider),
                      [responder](Status status) {
                        // A successful delete resolves with null.
                        if (status.ok()) responder.resolve(nullptr);
                        else responder.reject(Json(status.error()));
                      });
}

void get_upload_history_arm(shell::Request& request) {
  auto services = upload_services(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  auto records = get_upload_history(services->data_dir);
  if (!records.ok()) return command::answer_text_error(request, records.error());
  Json list = Json::array();
  for (const auto& r : *records) list.push_back(to_json(r));
  request.responder.resolve(list);
}

void add_upload_history_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(record, args.get<UploadRecord>("record"));
  auto services = upload_services(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  // The clock is chosen as in context_for, and its time is the now that add_upload_history uses to
  // name any file it sets aside.
  auto now = services->unix_seconds ? services->unix_seconds : system_unix_seconds;
  auto added = add_upload_history(services->data_dir, record, now());
  if (!added.ok()) return command::answer_text_error(request, added.error());
  command::answer_null(request);
}

void clear_upload_history_arm(shell::Request& request) {
  auto services = upload_services(request.app.get());
  if (!services) return command::answer_text_error(request, kNoServices);
  auto cleared = clear_upload_history(services->data_dir);
  if (!cleared.ok()) return command::answer_text_error(request, cleared.error());
  command::answer_null(request);
}

}  // namespace qv::upload
