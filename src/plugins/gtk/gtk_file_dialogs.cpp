// File choosers through GtkFileChooserNative (the desktop portal where one
// runs, GTK's own dialog otherwise). The dialog is modal to the calling
// window and answers through its response signal, so the loop keeps running.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "plugins/gtk/gtk_plugins.h"
#include "plugins/gtk/gtk_toplevel.h"
#include "plugins/save_name.h"
#include "shell/app.h"

namespace qv::plugins {
namespace {

// stat follows symlinks; a path stat cannot reach counts as no directory.
bool is_dir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// True for any path stat can reach, directories included.
bool exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// "png" -> "*.[pP][nN][gG]": GTK 3 patterns are case-sensitive.
std::string any_case_pattern(const std::string& ext) {
  // Each letter becomes a bracket with both cases, glob characters are bracketed so they match
  // literally, and anything else is kept: "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]" and "a?" gives
  // "*.[aA][?]".
  std::string out = "*.";
  for (char c : ext) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += char(std::tolower(u));
      out += char(std::toupper(u));
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// A directory becomes the start folder. Otherwise its parent, if that exists, is the folder. Save
// prefills the file name even for a relative path, and Open selects the file only when the path is
// absolute and exists.
void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& req) {
  if (!req.default_path || req.default_path->empty()) return;
  std::filesystem::path p(*req.default_path);
  if (is_dir(p.string())) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  std::string parent = p.parent_path().string();
  if (!parent.empty() && is_dir(parent)) gtk_file_chooser_set_current_folder(chooser, parent.c_str());
  if (req.kind == FileDialogRequest::Kind::Save) {
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  } else if (p.is_absolute() && exists(p.string())) {
    gtk_file_chooser_set_filename(chooser, p.c_str());
  }
}

// Heap state for one open chooser, passed to the response signal and deleted by on_response.
struct Pending {
  // Kept so that on_response can show the chooser again for the same app.
  std::shared_ptr<shell::App> app;
  FileDialogRequest request;
  std::vector<GtkFileFilter*> filters;  // in request order; owned by the chooser
  FileDialogs::Done done;
};

// Declared ahead because on_response reopens the chooser.
void show_chooser(shell::App& app, const FileDialogRequest& req, FileDialogs::Done done);

// The extensions of the filter the user left selected (the first one's when unknown).
const std::vector<std::string>* chosen_extensions(GtkFileChooser* chooser, const Pending& pending) {
  // Null means there are no extensions to apply. pending.filters and request.filters share indices
  // because both were filled in request order.
  if (pending.request.filters.empty()) return nullptr;
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  for (std::size_t i = 0; i < pending.filters.size(); ++i)
    if (pending.filters[i] == current) return &pending.request.filters[i].extensions;
  return &pending.request.filters.front().extensions;
}

// On accept, gathers the picked paths; any other response counts as a cancel and answers an empty
// optional. For a single Save path, the extension of the selected filter may be completed. When
// that changes the name to a file that exists, the chooser is shown again at the new name and done
// moves into that call instead of answering. Either way, pending and the dialog are freed before
// anything else runs.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::optional<std::vector<std::string>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = names; it; it = it->next) {
      // gtk_file_chooser_get_filenames returns owned strings, so each one is copied and then
      // freed.
      paths.emplace_back(static_cast<char*>(it->data));
      g_free(it->data);
    }
    g_slist_free(names);
    chosen = std::move(paths);
  }
  if (chosen && chosen->size() == 1 && pending->request.kind == FileDialogRequest::Kind::Save) {
    if (const auto* extensions = chosen_extensions(GTK_FILE_CHOOSER(dialog), *pending)) {
      std::string named = with_filter_extension(chosen->front(), *extensions);
      // The chooser confirmed the name as typed; a file under the completed
      // name is only replaced after the chooser asked about that one too.
      if (named != chosen->front() && exists(named)) {
        FileDialogRequest again = pending->request;
        again.default_path = named;
        auto app = pending->app;
        auto done = std::move(pending->done);
        // Freed before reopening because the new chooser gets its own Pending.
        delete pending;
        g_object_unref(dialog);
        return show_chooser(*app, again, std::move(done));
      }
      chosen->front() = named;
    }
  }
  auto done = std::move(pending->done);
  delete pending;
  g_object_unref(dialog);
  done(std::move(chosen));
}

void show_chooser(shell::App& app, const FileDialogRequest& req, FileDialogs::Done done) {
  // Without a display, done is called at once with an error and no chooser is made.
  if (!gdk_display_get_default()) return done(Err{std::string("No display to show a file dialog on")});
  bool save = req.kind == FileDialogRequest::Kind::Save;
  GtkFileChooserAction action = save            ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : req.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN;
  // A given title wins; otherwise the title follows the action.
  std::string title = !req.title.empty() ? req.title
                      : save             ? "Save File"
                      : req.directory    ? "Select Folder"
                                         : "Open File";
  GtkWindow* parent = gtk_toplevel(app, req.parent_label);
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), parent, action, save ? "_Save" : "_Open", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(native);
  // Modal only when the calling window's GtkWindow was found.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), parent != nullptr);
  // Save asks before overwriting; multiple selection applies only to choosers that open.
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  else gtk_file_chooser_set_select_multiple(chooser, req.multiple);
  // Holds a shared reference to the app from app.handle() until the response arrives.
  auto* pending = new Pending{app.handle(), req, {}, std::move(done)};
  for (const auto& f : req.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    // Recorded in the same order as req.filters, so chosen_extensions can map the selected filter
    // back to its extensions by index.
    pending->filters.push_back(filter);
  }
  apply_default_path(chooser, req);
  // From here on, pending belongs to on_response, which frees it.
  g_signal_connect(native, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

class GtkFileDialogs final : public FileDialogs {
 public:
  void show(shell::App& app, const FileDialogRequest& req, Done done) override { show_chooser(app, req, std::move(done)); }
};

}  // namespace

std::shared_ptr<FileDialogs> gtk_file_dialogs() { return std::make_shared<GtkFileDialogs>(); }

}  // namespace qv::plugins
