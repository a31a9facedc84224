// "plugin:clipboard-manager|write_text / read_text": text on the clipboard,
// handled on the main thread that owns the selection.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"
#include "shell/app.h"

namespace qv::plugins {
namespace {

// Registers the two commands under the plugin name "clipboard-manager"; both handlers work on the
// clipboard service shared through clipboard_.
class ClipboardPlugin final : public CommandPlugin {
 public:
  explicit ClipboardPlugin(std::shared_ptr<TextClipboard> clipboard)
      : CommandPlugin("clipboard-manager"), clipboard_(std::move(clipboard)) {
    on("write_text", [this](shell::Request& r) { write(r); });
    on("read_text", [this](shell::Request& r) { read(r); });
  }

 private:
  // Checks both arguments before looking at the app, so malformed input is rejected even when the
  // main thread is gone. The write then runs on the main thread, and written is read right after
  // run_on_main_thread returns, so the lambda must have finished by then. A failure to post or to
  // write becomes the rejection; success answers null.
  void write(shell::Request& r) {
    command::Args args(r);
    auto text = args.get<std::string>("text");
    if (!text.ok()) return r.responder.reject(text.error());
    auto label = args.optional<std::string>("label");  // a hint some clipboards show; unused here
    // A label of the wrong type still fails the request, although its value is never used.
    if (!label.ok()) return r.responder.reject(label.error());
    if (!r.app) return r.responder.reject(std::string(shell::kMainThreadGone));
    Status written;
    auto ran = r.app->run_on_main_thread([&] { written = clipboard_->write_text(*text); });
    if (!ran.ok()) return r.responder.reject(ran.error());
    if (!written.ok()) return r.responder.reject(written.error());
    r.responder.resolve(nullptr);
  }

  // Unlike write, the answer comes later from read_text's callback, so the responder and the
  // clipboard pointer are copied into the lambdas and nothing in them refers to r or this.
  void read(shell::Request& r) {
    if (!r.app) return r.responder.reject(std::string(shell::kMainThreadGone));
    auto responder = r.responder;
    auto clipboard = clipboard_;
    auto ran = r.app->run_on_main_thread([clipboard, responder] {
      clipboard->read_text([responder](std::optional<std::string> text) {
        // Only text that is present resolves, so "no text" is a rejection and never an empty
        // string.
        if (text) responder.resolve(*text);
        else responder.reject("The clipboard contains no text");
      });
    });
    // A failed post is answered here; otherwise the only answer comes from the read callback.
    if (!ran.ok()) responder.reject(ran.error());
  }

  std::shared_ptr<TextClipboard> clipboard_;
};

}  // namespace

std::unique_ptr<shell::Plugin> clipboard_manager(std::shared_ptr<TextClipboard> clipboard) {
  return std::make_unique<ClipboardPlugin>(std::move(clipboard));
}

}  // namespace qv::plugins
