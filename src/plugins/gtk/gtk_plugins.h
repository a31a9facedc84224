#pragma once
// The plugins whose services are GTK's: file choosers, clipboard text and the
// window operations beyond the shell's window handle.
#include <memory>

#include "plugins/plugins.h"

namespace qv::plugins {

std::shared_ptr<FileDialogs> gtk_file_dialogs();
std::shared_ptr<TextClipboard> gtk_text_clipboard();
std::shared_ptr<WindowExtras> gtk_window_extras();

inline std::unique_ptr<shell::Plugin> dialog() { return dialog(gtk_file_dialogs()); }
inline std::unique_ptr<shell::Plugin> clipboard_manager() { return clipboard_manager(gtk_text_clipboard()); }
inline std::unique_ptr<shell::Plugin> window_ops() { return window_ops(gtk_window_extras()); }

}  // namespace qv::plugins
