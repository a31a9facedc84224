/*
 * Routes each page-started download through a native save chooser, and writes it to a hidden
 * partial file beside the chosen target that is renamed into place only when the download finishes
 * without failure. save_downloads_through_chooser hooks download-started on the context, and each
 * download then gets decide-destination, failed and finished handlers. The chooser's response
 * attaches a Pending record to the download as object data; the failed and finished handlers read
 * it back, and it is deleted along with the download. A cancelled chooser, or a path that cannot
 * become a URI, cancels the download, so nothing is written.
 */
#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <random>
#include <string>

namespace qv::shell::gtk {
namespace {

// target is the chosen path and partial is the hidden file WebKit writes to; failed is set by
// on_failed so that on_finished deletes the partial instead of renaming it.
struct Pending {
  std::string target;
  std::string partial;
  bool failed = false;
};

Pending* pending_of(WebKitDownload* download) { return static_cast<Pending*>(g_object_get_data(G_OBJECT(download), "qv-download")); }

std::string partial_beside(const std::string& target) {
  gchar* dir = g_path_get_dirname(target.c_str());
  gchar* base = g_path_get_basename(target.c_str());
  std::random_device random;
  // For a target of /home/u/Downloads/a.json this gives /home/u/Downloads/.a.json.<random>.part,
  // in the same directory as the target; the random number keeps two downloads to one target from
  // sharing a partial file.
  std::string out = std::string(dir) + "/." + base + "." + std::to_string(random()) + ".part";
  g_free(dir);
  g_free(base);
  return out;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  gchar* chosen = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (!chosen) {
    webkit_download_cancel(download);
  } else {
    // Pending copies the chosen path into its own strings before the GLib string is freed on the
    // next line.
    auto* pending = new Pending{chosen, partial_beside(chosen)};
    g_free(chosen);
    g_object_set_data_full(G_OBJECT(download), "qv-download", pending, [](gpointer p) { delete static_cast<Pending*>(p); });
    gchar* uri = g_filename_to_uri(pending->partial.c_str(), nullptr, nullptr);
    // The user already confirmed replacing the real target in the chooser; this setting applies
    // only to the partial path.
    webkit_download_set_allow_overwrite(download, FALSE);
    if (uri) webkit_download_set_destination(download, uri);
    else webkit_download_cancel(download);
    g_free(uri);
  }
  // Releases the dialog's own reference and the download reference taken in on_decide_destination.
  g_object_unref(dialog);
  g_object_unref(download);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  GtkWindow* parent = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new("Save File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), parent != nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(chooser, downloads ? downloads : g_get_home_dir());
  // The page's name, never a path of its choosing.
  gchar* name = g_path_get_basename(suggested && *suggested ? suggested : "download");
  gtk_file_chooser_set_current_name(chooser, name);
  g_free(name);
  // Keeps the download alive until on_response runs and releases it.
  g_object_ref(download);
  g_signal_connect(native, "response", G_CALLBACK(on_response), download);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  // TRUE tells WebKit the destination is being handled; it is set later, asynchronously, in
  // on_response.
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
  if (auto* pending = pending_of(download)) pending->failed = true;
}

void on_finished(WebKitDownload* download, gpointer) {
  auto* pending = pending_of(download);
  if (!pending) return;
  if (!pending->failed && g_rename(pending->partial.c_str(), pending->target.c_str()) == 0) return;
  // Only a failed rename is logged; in both that case and a failed download, the partial file is
  // removed.
  if (!pending->failed) std::fprintf(stderr, "quorvane: could not save the download as %s\n", pending->target.c_str());
  g_unlink(pending->partial.c_str());
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void save_downloads_through_chooser(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace qv::shell::gtk
