#include "shell/gtk/reply_sink.h"

#include <atomic>

#include "base/uuid.h"
#include "image/base64.h"
#include "shell/byte_arrays.h"
#include "shell/gtk/gtk_app.h"

namespace qv::shell::gtk {
namespace {

// Replies of a megabyte or more are searched for byte arrays; those of 64 Ki
// values or more (an image) cross as bytes.
constexpr std::size_t kSplitFrom = std::size_t(1) << 20;
constexpr std::size_t kBytesFrom = std::size_t(1) << 16;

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
    if (text.size() >= kSplitFrom) {
      auto split = split_byte_arrays(text, kBytesFrom);
      if (!split.arrays.empty()) return send(bytes_as(std::move(split)));
    }
    send(text_as("j", std::move(text)));
  }

  void json_with_bytes(SplitJson reply) override {
    answered_ = true;
    send(bytes_as(std::move(reply)));
  }

  void error(const Json& error) override {
    answered_ = true;
    send(text_as("x", dump(error)));
  }

 private:
  using Build = std::function<JSCValue*(JSCContext*)>;

  // The reply crosses to the page as one string under key: the page parses JSON
  // itself (the native value conversion loses the key order of objects, and
  // coded errors must keep "code" first); a text reply stays a plain string.
  static Build text_as(const char* key, std::string text) {
    auto shared = std::make_shared<std::string>(std::move(text));
    return [key, shared](JSCContext* ctx) {
      JSCValue* wrapper = jsc_value_new_object(ctx, nullptr, nullptr);
      JSCValue* v = string_value(ctx, *shared);
      jsc_value_object_set_property(wrapper, key, v);
      g_object_unref(v);
      return wrapper;
    };
  }

  // {j: the text with a marker string in place of each byte array, m: the
  // marker, b: the arrays in Base64}: the page parses the short text and puts
  // the arrays back as byte arrays (Uint8Array). About a third of the
  // characters of the numbers' text crosses, and none goes through a JSON
  // parser (a reply carrying byte views crossed one value at a time, seconds
  // for a screen).
  // The marker is new for every reply, so no text of the reply passes for one.
  static Build bytes_as(SplitJson reply) {
    const std::string marker = "bytes:" + Uuid::random().str() + ":";
    auto text = std::make_shared<std::string>();
    auto encoded = std::make_shared<std::vector<std::string>>();
    for (size_t i = 0; i < reply.pieces.size(); ++i) {
      text->append(reply.pieces[i]);
      if (i >= reply.arrays.size()) continue;
      text->append(dump(Json(marker + std::to_string(i))));
      encoded->push_back(image::base64_encode(reply.arrays[i]));
      std::vector<uint8_t>().swap(reply.arrays[i]);
    }
    return [text, encoded, marker](JSCContext* ctx) {
      JSCValue* wrapper = jsc_value_new_object(ctx, nullptr, nullptr);
      JSCValue* j = string_value(ctx, *text);
      JSCValue* m = string_value(ctx, marker);
      JSCValue* b = jsc_value_new_array(ctx, G_TYPE_NONE);
      for (size_t i = 0; i < encoded->size(); ++i) {
        JSCValue* array = string_value(ctx, (*encoded)[i]);
        jsc_value_object_set_property_at_index(b, guint(i), array);
        g_object_unref(array);
      }
      jsc_value_object_set_property(wrapper, "j", j);
      jsc_value_object_set_property(wrapper, "m", m);
      jsc_value_object_set_property(wrapper, "b", b);
      g_object_unref(j);
      g_object_unref(m);
      g_object_unref(b);
      return wrapper;
    };
  }

  static JSCValue* string_value(JSCContext* ctx, const std::string& text) {
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* v = jsc_value_new_string_from_bytes(ctx, bytes);
    g_bytes_unref(bytes);
    return v;
  }

  // Takes the native references out of this sink and answers on the main thread.
  void send(Build build) {
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    JSCContext* context = std::exchange(context_, nullptr);
    if (!reply) return;
    auto answer = [reply, context, build = std::move(build)] {
      JSCValue* wrapper = build(context);
      webkit_script_message_reply_return_value(reply, wrapper);
      g_object_unref(wrapper);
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
