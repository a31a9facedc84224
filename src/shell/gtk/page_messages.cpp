/*
 * Receives the messages a page posts on the "invoke" and "emit" channels and turns them into core
 * requests and events. Both handlers first check that the app exists, that the view shows one of
 * the application's own pages and that the window is not a spare. handle_invoke builds a Request
 * whose responder answers the WebKit reply, and every decoding failure after that point is
 * answered through the responder. handle_emit answers null at once, then decodes and routes the
 * event or drops and traces it.
 */
#include "shell/gtk/page_messages.h"

#include <cstdio>

#include "image/base64.h"
#include "shell/bridge_payload.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/page_policy.h"
#include "shell/gtk/reply_sink.h"

namespace qv::shell::gtk {
namespace {

constexpr const char* kForeignSender = "Requests are accepted only from the application's pages";
constexpr const char* kNotInUse = "This window is not in use yet";
constexpr const char* kRawNotText = "A raw payload must arrive as the JSON text of its bytes";
constexpr const char* kBytesNotBase64 = "Byte arrays sent apart must arrive as a marker and Base64 texts";

// Owns the JSCValue read for one property and releases it on scope exit; copying is disabled so it
// is released only once.
struct Property {
  Property(JSCValue* object, const char* name) : value(jsc_value_object_get_property(object, name)) {}
  ~Property() {
    if (value) g_object_unref(value);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
  // Both undefined and null count as absent, so a page may send either for an unused field.
  bool present() const { return value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value); }
  // The text of a string property; "" for anything else.
  std::string text() const {
    std::string out;
    if (value && jsc_value_is_string(value)) {
      char* s = jsc_value_to_string(value);
      out = s ? s : "";
      g_free(s);
    }
    return out;
  }
  JSCValue* value;
};

// {m: marker, b: [Base64, ...]} beside the argument text: the byte views the
// page took out of it. Their decoded size counts against the message cap.
Status admit_byte_arrays(JSCValue* message, Request& request) {
  // The "b" field is optional. Without it the request has no byte arrays and is accepted as it is.
  Property arrays(message, "b");
  if (!arrays.present()) return {};
  Property marker(message, "m");
  if (!jsc_value_is_array(arrays.value) || !marker.present() || !jsc_value_is_string(marker.value))
    return Err_text(kBytesNotBase64);
  auto out = std::make_shared<ByteArgs>();
  out->marker = marker.text();
  Property length(arrays.value, "length");
  // A missing length gives zero items. The check after the loop then refuses the message.
  const auto count = length.present() ? jsc_value_to_int32(length.value) : 0;
  const BridgeLimits limits;
  size_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    JSCValue* item = jsc_value_object_get_property_at_index(arrays.value, guint(i));
    std::optional<std::vector<uint8_t>> bytes;
    if (item && jsc_value_is_string(item)) {
      char* text = jsc_value_to_string(item);
      const std::string_view view = text ? text : "";
      // Four Base64 characters give at most three bytes. A 400-character text is decoded only when
      // 300 bytes still fit in the allowance, so oversized input is never decoded.
      if (view.size() / 4 * 3 <= limits.max_bytes - total) bytes = image::base64_decode(view);
      g_free(text);
    }
    if (item) g_object_unref(item);
    // A non-string item, an item over the allowance and bad Base64 all end here with the same
    // refusal.
    if (!bytes) return Err_text(kBytesNotBase64);
    total += bytes->size();
    out->arrays.push_back(std::move(*bytes));
  }
  // A marker must be non-empty and at least one array must arrive, or the whole message is
  // refused.
  if (out->marker.empty() || out->arrays.empty()) return Err_text(kBytesNotBase64);
  request.byte_args = std::move(out);
  return {};
}

}  // namespace

void handle_invoke(GtkShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto app = window.app();
  // Checked against the view's current URI, so a page navigated away from the app's own pages is
  // refused even inside an app window.
  if (!app || !may_reach_core(window.view())) {
    webkit_script_message_reply_return_error_message(reply, kForeignSender);
    return;
  }
  // A page loaded ahead of use speaks for nobody until its window is taken.
  if (window.spare()) {
    webkit_script_message_reply_return_error_message(reply, kNotInUse);
    return;
  }
  Request request;
  request.command = Property(message, "cmd").text();
  request.window_label = window.label();
  request.app = app;
  // The responder is in place before any decoding, so every later refusal reaches the page through
  // the same reply.
  request.responder = Responder(make_reply_sink(app, reply, jsc_value_get_context(message), request.command));
  // A raw payload replaces args and byte arrays. Those two are read only when "raw" is absent.
  if (Property raw(message, "raw"); raw.present()) {
    if (!jsc_value_is_string(raw.value)) return request.responder.reject(Json(kRawNotText));
    auto bytes = decode_raw_bytes(raw.text());
    if (!bytes.ok()) return request.responder.reject(Json(bytes.error()));
    request.raw = std::move(*bytes);
  } else {
    auto admitted = admit_invoke_args(Property(message, "args").text(), request);
    if (!admitted.ok()) return request.responder.reject(Json(admitted.error()));
    if (auto bytes = admit_byte_arrays(message, request); !bytes.ok())
      return request.responder.reject(Json(bytes.error()));
  }
  // The request is routed only after all decoding has passed.
  app->route_request(request);
}

void handle_emit(GtkShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
  // The page is answered before any check, so its post always completes, even when the event is
  // dropped.
  JSCValue* done = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, done);
  g_object_unref(done);
  auto app = window.app();
  if (!app || !may_reach_core(window.view()) || window.spare()) return;
  Event event{Property(message, "event").text(), nullptr, window.label()};
  auto payload = decode_bridge_json(Property(message, "payload").text());
  if (!payload.ok()) {
    // Long event names are cut in the log line: a 200-character name appears as its first 80
    // characters followed by "...".
    std::string name = event.name.size() > 80 ? event.name.substr(0, 80) + "..." : event.name;
    std::string detail = "window " + window.label() + ", event " + name + ": " + payload.error();
    std::fprintf(stderr, "quorvane: dropped a page event (%s)\n", detail.c_str());
    app->trace("bridge-event-dropped", detail);
    return;
  }
  event.payload = std::move(*payload);
  // A present target routes the event to the window with that label. Without a target, nullptr is
  // passed to route_event.
  if (Property target(message, "target"); target.present()) {
    std::string label = target.text();
    app->route_event(event, &label);
  } else {
    app->route_event(event, nullptr);
  }
}

}  // namespace qv::shell::gtk
