#pragma once
// The two message channels a page posts to: "invoke" (a request that gets
// exactly one answer) and "emit" (an event for the core and the other
// pages). Messages are decoded within the bridge's limits; an invoke past them
// is answered with the refusal, an emit past them is dropped and traced.
#include <webkit2/webkit2.h>

namespace qv::shell::gtk {

class GtkShellWindow;

void handle_invoke(GtkShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);
void handle_emit(GtkShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);

}  // namespace qv::shell::gtk
