// Clipboard text through GtkClipboard. The application owns the selection
// after a write and serves it for as long as it runs; a clipboard manager may
// keep it after exit.
#include "plugins/gtk/gtk_plugins.h"

#include <gtk/gtk.h>

namespace qv::plugins {
namespace {

class GtkTextClipboard final : public TextClipboard {
 public:
  Status write_text(const std::string& text) override {
    GtkClipboard* clipboard = get();
    if (!clipboard) return Err{std::string("No display: the clipboard is unavailable")};
    gtk_clipboard_set_text(clipboard, text.data(), gint(text.size()));
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
  }

  void read_text(Read done) override {
    GtkClipboard* clipboard = get();
    if (!clipboard) return done(std::nullopt);
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard*, const gchar* text, gpointer data) {
          auto* read = static_cast<Read*>(data);
          (*read)(text ? std::optional<std::string>(text) : std::nullopt);
          delete read;
        },
        new Read(std::move(done)));
  }

 private:
  static GtkClipboard* get() {
    GdkDisplay* display = gdk_display_get_default();
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
  }
};

}  // namespace

std::shared_ptr<TextClipboard> gtk_text_clipboard() { return std::make_shared<GtkTextClipboard>(); }

}  // namespace qv::plugins
