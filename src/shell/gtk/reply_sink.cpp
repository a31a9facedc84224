#include "shell/gtk/reply_sink.h"

#include <atomic>

#include "shell/gtk/gtk_app.h"

namespace qv::shell::gtk {
namespace {

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

class ReplySink final : public Responder::Sink {
 public:
  ReplySink(std::weak_ptr<GtkApp> app, WebKitScriptMessageReply* reply, JSCContext* context, std::string command)
      : app_(std::move(app)),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        command_(std::move(command)) {}

  ~ReplySink() override {
    if (!answered_.exchange(true)) {
      // Every request gets its answer, even one that its handler dropped.
      send(text_as("x", dump(Json("Command " + command_ + " ended without an answer"))));
    } else {
      release();
    }
  }

  void value(const Json& value) override {
    answered_ = true;
    send(text_as("j", dump(value)));
  }

  void string(std::string text) override {
    answered_ = true;
    send(text_as("v", std::move(text)));
  }

  void json(std::string text) override {
    answered_ = true;
    send(text_as("j", std::move(text)));
  }

  void error(const Json& error) override {
    answered_ = true;
    send(text_as("x", dump(error)));
  }

 private:
  using Build = std::function<std::pair<std::string, JSCValue*>(JSCContext*)>;

  // The reply crosses to the page as one string under key: the page parses JSON
  // itself (the native value conversion loses the key order of objects, and
  // coded errors must keep "code" first); a text reply stays a plain string.
  static Build text_as(const char* key, std::string text) {
    auto shared = std::make_shared<std::string>(std::move(text));
    return [key, shared](JSCContext* ctx) {
      GBytes* bytes = g_bytes_new_static(shared->data(), shared->size());
      JSCValue* v = jsc_value_new_string_from_bytes(ctx, bytes);
      g_bytes_unref(bytes);
      return std::make_pair(std::string(key), v);
    };
  }

  // Takes the native references out of this sink and answers on the main thread.
  void send(Build build) {
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    JSCContext* context = std::exchange(context_, nullptr);
    if (!reply) return;
    auto answer = [reply, context, build = std::move(build)] {
      auto [key, value] = build(context);
      JSCValue* wrapper = jsc_value_new_object(context, nullptr, nullptr);
      jsc_value_object_set_property(wrapper, key.c_str(), value ? value : jsc_value_new_null(context));
      webkit_script_message_reply_return_value(reply, wrapper);
      g_object_unref(wrapper);
      if (value) g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    auto app = app_.lock();
    if (!app) return;  // the application is gone: nobody waits for the answer
    if (app->is_main_thread())
      answer();
    else
      app->post(std::move(answer));
  }

  void release() {
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    JSCContext* context = std::exchange(context_, nullptr);
    if (!reply) return;
    auto drop = [reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    auto app = app_.lock();
    if (!app) return;
    if (app->is_main_thread())
      drop();
    else
      app->post(std::move(drop));
  }

  std::weak_ptr<GtkApp> app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::string command_;
  std::atomic<bool> answered_{false};
};

}  // namespace

std::shared_ptr<Responder::Sink> make_reply_sink(std::weak_ptr<GtkApp> app, WebKitScriptMessageReply* reply,
                                                 JSCContext* context, std::string command) {
  return std::make_shared<ReplySink>(std::move(app), reply, context, std::move(command));
}

}  // namespace qv::shell::gtk
