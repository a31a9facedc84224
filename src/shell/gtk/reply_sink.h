#pragma once
// Answers one page request. The bridge resolves {j: JSON text} with the parsed
// value and {v: text} with the text itself (no parse at all: large Base64
// replies stay cheap), and rejects {x: JSON text} with the error value as is.
// Callable from any thread; the reply is handed over on the main thread.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/request.h"

namespace qv::shell::gtk {

class GtkApp;

std::shared_ptr<Responder::Sink> make_reply_sink(std::weak_ptr<GtkApp> app, WebKitScriptMessageReply* reply,
                                                 JSCContext* context, std::string command);

}  // namespace qv::shell::gtk
