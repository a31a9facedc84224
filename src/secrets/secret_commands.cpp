#include "secrets/secret_commands.h"

#include <functional>

#include "command/command.h"
#include "platform/secret_store.h"

namespace qv::secrets {
namespace {

inline constexpr const char* kMainWindow = "main";

// Answers a refusal and returns false unless the page of "main" sent it.
bool from_main(shell::Request& request) {
  command::Args args(request);
  auto caller = args.caller_window();
  if (caller.ok() && *caller == kMainWindow) return true;
  command::answer_text_error(request, "command " + request.command + " is only available to the main window");
  return false;
}

// Runs body with the store, which answers the request. The rows are
// Mode::Blocking: every call waits on D-Bus.
void with_store(shell::Request& request, const std::function<void(shell::Request&, platform::SecretStore&)>& body) {
  auto store = platform::secret_store();
  if (!store) return command::answer_text_error(request, std::string(platform::kNoSecretStore));
  body(request, *store);
}

void answer_status(shell::Request& request, const Status& status) {
  if (status.ok()) return command::answer_null(request);
  command::answer_text_error(request, status.error());
}

}  // namespace

void save_secret(shell::Request& request, const SecretSlot& slot) {
  if (!from_main(request)) return;
  command::Args args(request);
  QV_ARG(secret, args.get<std::string>(slot.argument));
  if (secret.size() > kMaxSecretBytes) {
    return command::answer_text_error(request, "The secret is longer than " + std::to_string(kMaxSecretBytes) + " bytes");
  }
  with_store(request, [slot, &secret](shell::Request& r, platform::SecretStore& store) {
    answer_status(r, secret.empty() ? store.remove(slot.account) : store.save(slot.account, slot.label, secret));
  });
}

void read_secret(shell::Request& request, const SecretSlot& slot) {
  if (!from_main(request)) return;
  with_store(request, [slot](shell::Request& r, platform::SecretStore& store) {
    auto value = store.read(slot.account);
    if (!value.ok()) return command::answer_text_error(r, value.error());
    if (!*value) return r.responder.resolve(nullptr);
    r.responder.resolve(Json(**value));
  });
}

void remove_secret(shell::Request& request, const SecretSlot& slot) {
  if (!from_main(request)) return;
  with_store(request, [slot](shell::Request& r, platform::SecretStore& store) {
    answer_status(r, store.remove(slot.account));
  });
}

void save_ai_api_key_arm(shell::Request& request) { save_secret(request, kAiApiKey); }
void read_ai_api_key_arm(shell::Request& request) { read_secret(request, kAiApiKey); }
void delete_ai_api_key_arm(shell::Request& request) { remove_secret(request, kAiApiKey); }

}  // namespace qv::secrets
