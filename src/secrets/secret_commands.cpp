/*
 * Implements the secret commands over the platform credential store. Each command first checks the
 * calling window with from_main, then reads its arguments, then reaches the store through
 * with_store, whose body answers the request. The AI-key arms map a preset to an account, the
 * legacy account name plus a colon and the preset, and reuse save_secret and remove_secret with
 * it. Reading does its own lookup so that it can also move a key out of the old single account.
 */
#include "secrets/secret_commands.h"

#include <array>
#include <functional>
#include <string_view>

#include "command/command.h"
#include "platform/secret_store.h"

namespace qv::secrets {
namespace {

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kPopupWindow = "translation-popup";
// Only these presets get their own account; any other name shares "custom".
constexpr std::array<std::string_view, 8> kAiPresets = {"openai",   "groq",   "together", "openrouter",
                                                        "deepseek", "ollama", "lmstudio", "custom"};

// Answers a refusal and returns false unless the page of "main" sent it (or
// that of the translation popup, when it may).
bool from_main(shell::Request& request, bool or_popup = false) {
  command::Args args(request);
  // A caller that cannot be determined is refused like any other window.
  auto caller = args.caller_window();
  if (caller.ok() && (*caller == kMainWindow || (or_popup && *caller == kPopupWindow))) return true;
  // The text ends with " and the translation popup" only when the popup is allowed.
  command::answer_text_error(request, "command " + request.command + " is only available to the main window" +
                                          (or_popup ? " and the translation popup" : ""));
  return false;
}

// Runs body with the store, which answers the request. The rows are
// Mode::Blocking: every call waits on D-Bus.
void with_store(shell::Request& request, const std::function<void(shell::Request&, platform::SecretStore&)>& body) {
  auto store = platform::secret_store();
  // With no store installed, the request gets the kNoSecretStore text and body never runs.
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
  // The length check runs before the store is reached, so a secret that is too long never touches
  // it.
  if (secret.size() > kMaxSecretBytes) {
    return command::answer_text_error(request, "The secret is longer than " + std::to_string(kMaxSecretBytes) + " bytes");
  }
  with_store(request, [slot, &secret](shell::Request& r, platform::SecretStore& store) {
    // An empty text removes the item, so the page clears a key by saving the empty text.
    answer_status(r, secret.empty() ? store.remove(slot.account) : store.save(slot.account, slot.label, secret));
  });
}

void read_secret(shell::Request& request, const SecretSlot& slot) {
  if (!from_main(request)) return;
  with_store(request, [slot](shell::Request& r, platform::SecretStore& store) {
    auto value = store.read(slot.account);
    if (!value.ok()) return command::answer_text_error(r, value.error());
    // The read gives an error, an absent value (answered as null) or the text.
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

std::string ai_key_account(const std::string& preset) {
  bool known = false;
  // An exact, case-sensitive match: "groq" gives "ai-api-key:groq", while "toString" gives
  // "ai-api-key:custom".
  for (auto p : kAiPresets) known = known || p == preset;
  return std::string(kLegacyAiKeyAccount) + ":" + (known ? preset : std::string("custom"));
}

void save_ai_api_key_arm(shell::Request& request) {
  if (!from_main(request)) return;
  command::Args args(request);
  QV_ARG(preset, args.get<std::string>("preset"));
  std::string account = ai_key_account(preset);
  // account lives until the end of this function, so the slot's pointer into it stays valid while
  // save_secret runs.
  save_secret(request, SecretSlot{account.c_str(), kAiKeyLabel, "apiKey"});
}

void read_ai_api_key_arm(shell::Request& request) {
  if (!from_main(request, /*or_popup=*/true)) return;
  command::Args args(request);
  QV_ARG(preset, args.get<std::string>("preset"));
  // Only the main window moves the legacy key; the popup reads the per-preset item alone.
  bool main = args.caller_window().ok() && *args.caller_window() == kMainWindow;
  with_store(request, [account = ai_key_account(preset), main](shell::Request& r, platform::SecretStore& store) {
    auto value = store.read(account);
    if (!value.ok()) return command::answer_text_error(r, value.error());
    // A key kept before keys were per preset belongs to the preset the
    // settings hold now, which is the one asked for at start: it moves there.
    if (!*value && main) {
      auto legacy = store.read(kLegacyAiKeyAccount);
      // The legacy item is removed only after its copy is saved. If the read or the save fails, it
      // stays where it is and the answer is null. A failed removal is ignored.
      if (legacy.ok() && *legacy && store.save(account, kAiKeyLabel, **legacy).ok()) {
        (void)store.remove(kLegacyAiKeyAccount);
        value = std::move(legacy);
      }
    }
    if (!*value) return r.responder.resolve(nullptr);
    r.responder.resolve(Json(**value));
  });
}

void delete_ai_api_key_arm(shell::Request& request) {
  if (!from_main(request)) return;
  command::Args args(request);
  QV_ARG(preset, args.get<std::string>("preset"));
  std::string account = ai_key_account(preset);
  remove_secret(request, SecretSlot{account.c_str(), kAiKeyLabel, "apiKey"});
}

}  // namespace qv::secrets
