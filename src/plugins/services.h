#pragma once
// The desktop services behind the plugins. Real implementations talk to the
// session (GIO, D-Bus, GTK); tests hand in their own.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::shell {
class App;
class Window;
}  // namespace qv::shell

namespace qv::plugins {

// Opens things with the user's preferred applications.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Opens an http(s) URL or a file:// URI of a local file or folder.
  virtual Status open_uri(const std::string& uri) = 0;
  // Shows the items (absolute paths) selected in the file manager.
  virtual Status show_items(const std::vector<std::string>& paths) = 0;
};

// Desktop notifications.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual Status notify(const std::string& title, const std::string& body) = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  enum class Kind { Save, Open };
  Kind kind = Kind::Open;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;   // Open only
  bool directory = false;  // Open only: choose folders
  std::string parent_label;  // window the dialog belongs to; may be empty
};

// Native file choosers. show() is called on the main thread and calls done
// exactly once, on the main thread: the chosen paths, or nothing on cancel.
class FileDialogs {
 public:
  using Done = std::function<void(Result<std::optional<std::vector<std::string>>>)>;
  virtual ~FileDialogs() = default;
  virtual void show(shell::App& app, const FileDialogRequest& request, Done done) = 0;
};

// Text on the CLIPBOARD selection; called on the main thread.
class TextClipboard {
 public:
  using Read = std::function<void(std::optional<std::string>)>;
  virtual ~TextClipboard() = default;
  virtual Status write_text(const std::string& text) = 0;
  // Calls done (on the main thread) with the text, or nothing when the
  // clipboard holds no text.
  virtual void read_text(Read done) = 0;
};

// Window operations the shell's window handle does not carry; called on the
// main thread.
class WindowExtras {
 public:
  virtual ~WindowExtras() = default;
  // Starts moving the window with the pointer (the button is held down).
  virtual Status start_dragging(shell::Window& window) = 0;
  // Starts resizing from an edge or corner ("North", "SouthEast", ...) with the
  // pointer, for windows without a frame of their own.
  virtual Status start_resize_dragging(shell::Window& window, const std::string& direction) = 0;
  // "light", "dark", or nothing to follow the system.
  virtual Status set_theme(const std::optional<std::string>& theme) = 0;
};

}  // namespace qv::plugins
