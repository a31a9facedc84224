// "plugin:dialog|save / open": native file choosers. A cancelled dialog
// answers null.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"
#include "shell/app.h"
#include "shell/chosen_files.h"

namespace qv::command {
// Reads a JSON object with "name" and "extensions" into a FileFilter; the result of finish decides
// whether the filter or an error comes back.
template <>
struct JsonReader<plugins::FileFilter> {
  static Result<plugins::FileFilter> read(const Json& v) {
    RecordReader rr(v, "DialogFilter");
    plugins::FileFilter f;
    rr.field("name", f.name);
    rr.field("extensions", f.extensions);
    return rr.finish(std::move(f));
  }
};
}  // namespace qv::command

namespace qv::plugins {
namespace {

// The two commands share run and differ only in the dialog kind.
class DialogPlugin final : public CommandPlugin {
 public:
  explicit DialogPlugin(std::shared_ptr<FileDialogs> dialogs) : CommandPlugin("dialog"), dialogs_(std::move(dialogs)) {
    on("save", [this](shell::Request& r) { run(r, FileDialogRequest::Kind::Save); });
    on("open", [this](shell::Request& r) { run(r, FileDialogRequest::Kind::Open); });
  }

 private:
  // Every argument is parsed before the app is checked, so bad input is rejected first. multiple
  // and directory are read only for Open; for Save they keep whatever FileDialogRequest starts
  // with.
  void run(shell::Request& r, FileDialogRequest::Kind kind) {
    command::Args args(r);
    FileDialogRequest req;
    req.kind = kind;
    // The calling window's label lets the chooser be made modal to that window.
    req.parent_label = r.window_label;
    auto title = args.optional<std::string>("title");
    if (!title.ok()) return r.responder.reject(title.error());
    req.title = title->value_or("");
    auto path = args.optional<std::string>("defaultPath");
    if (!path.ok()) return r.responder.reject(path.error());
    // Copied as the optional itself, so the chooser can tell whether a default path was given.
    req.default_path = *path;
    auto filters = args.optional<std::vector<FileFilter>>("filters");
    if (!filters.ok()) return r.responder.reject(filters.error());
    req.filters = filters->value_or(std::vector<FileFilter>{});
    if (kind == FileDialogRequest::Kind::Open) {
      auto multiple = args.optional<bool>("multiple");
      if (!multiple.ok()) return r.responder.reject(multiple.error());
      auto directory = args.optional<bool>("directory");
      if (!directory.ok()) return r.responder.reject(directory.error());
      req.multiple = multiple->value_or(false);
      req.directory = directory->value_or(false);
    }
    if (!r.app) return r.responder.reject(std::string(shell::kMainThreadGone));

    auto responder = r.responder;
    bool many = req.multiple;
    // Files picked to be opened may then be read by the page through the
    // asset protocol: exactly those files, never their folders or saved-to paths.
    bool admit = kind == FileDialogRequest::Kind::Open && !req.directory;
    // Captures only copies because it runs after the dialog answers. An error rejects; a cancel or
    // an empty selection answers null; with many the whole list is an array, otherwise the first
    // path is a string. For example, Open with multiple and one pick "/a.txt" answers ["/a.txt"],
    // and without multiple it answers "/a.txt".
    auto done = [responder, many, admit](Result<std::optional<std::vector<std::string>>> chosen) {
      if (!chosen.ok()) return responder.reject(chosen.error());
      if (!*chosen || (*chosen)->empty()) return responder.resolve(nullptr);
      if (admit) {
        // Each picked file is added to the chosen-files list before the page receives its path.
        for (const auto& path : **chosen) shell::chosen_files().allow(path);
      }
      if (many) return responder.resolve(Json(**chosen));
      responder.resolve((*chosen)->front());
    };
    auto app = r.app;
    auto dialogs = dialogs_;
    // The app, the dialogs and req are captured by value, so the posted lambda does not depend on
    // r or this.
    auto posted = app->run_on_main_thread([app, dialogs, req, done] { dialogs->show(*app, req, done); });
    // Only a failure to post is answered here; otherwise done gives the answer.
    if (!posted.ok()) responder.reject(posted.error());
  }

  std::shared_ptr<FileDialogs> dialogs_;
};

}  // namespace

std::unique_ptr<shell::Plugin> dialog(std::shared_ptr<FileDialogs> dialogs) {
  return std::make_unique<DialogPlugin>(std::move(dialogs));
}

}  // namespace qv::plugins
