#pragma once
// Commands that keep one secret of the user's in the credential storage
// (platform/secret_store.h). Only the page of the window "main" may call them;
// the Secret Service is reached on the blocking pool since every call waits on
// D-Bus. Secrets are never logged, and where no Secret Service runs they are
// not kept at all.
//
// To keep another secret, give it an account and add three rows that call
// these helpers with it.

#include <string>

#include "shell/request.h"

namespace qv::secrets {

// The longest secret a page may hand over, in bytes.
inline constexpr size_t kMaxSecretBytes = 16384;

struct SecretSlot {
  const char* account;   // the item's name in our schema
  const char* label;     // what keyring managers show
  const char* argument;  // the argument that carries the secret on save
};

// { <argument>: text } -> null. An empty text removes the secret.
void save_secret(shell::Request& request, const SecretSlot& slot);
// {} -> the text, or null when none is stored.
void read_secret(shell::Request& request, const SecretSlot& slot);
// {} -> null; also when none was stored.
void remove_secret(shell::Request& request, const SecretSlot& slot);

// The chat-completions API keys of the translation settings: one item per
// AI preset (argument `preset`; a preset we do not know is "custom"), so a
// key typed for one service is never sent to another. The translation popup
// may read them too, for its own translations.
inline constexpr const char* kAiKeyLabel = "Quorvane AI translation API key";
// Where a single key was kept before there was one per preset.
inline constexpr const char* kLegacyAiKeyAccount = "ai-api-key";
std::string ai_key_account(const std::string& preset);

void save_ai_api_key_arm(shell::Request& request);
void read_ai_api_key_arm(shell::Request& request);
void delete_ai_api_key_arm(shell::Request& request);

}  // namespace qv::secrets
