#pragma once
// Where translations go and how long they may take. The defaults are the
// public endpoints; the environment can point the web endpoint at another
// host and trust a CA of its own (the tests use a loopback host).

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "net/http_client.h"

namespace qv::translation {

// Sent by the web path, which the endpoint answers like a browser's request.
inline constexpr const char* kWebUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    "Safari/537.36";
// The chat-completions path sends no agent: only its own two headers.
inline constexpr const char* kAiUserAgent = "";

struct TranslationConfig {
  // Host (and port) of the web endpoint; always reached over https.
  std::string web_host = "translate.googleapis.com";
  std::chrono::milliseconds web_timeout{15000};
  std::chrono::milliseconds ai_timeout{30000};
  // Trust this CA bundle instead of the system store.
  std::optional<std::filesystem::path> ca_file;

  // QUORVANE_TRANSLATE_HOST, QUORVANE_TRANSLATE_CA_FILE.
  static TranslationConfig from_environment();
};

struct TranslationContext {
  std::shared_ptr<net::Transport> transport;
  TranslationConfig config;
};

}  // namespace qv::translation
