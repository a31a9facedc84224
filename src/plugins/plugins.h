#pragma once
// The plugins the application registers, each answering the requests named
// "plugin:<name>|<command>" (see README.md for the command list).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/services.h"
#include "shell/plugin.h"

namespace qv::plugins {

// Called on the main thread when a second start of the program handed over.
using SecondInstanceFn =
    std::function<void(shell::App& app, const std::vector<std::string>& argv, const std::string& cwd)>;

// Must be registered first: a second start hands its arguments and working
// directory to the running instance and ends with code 0 while the
// application is built, before any window exists. id names the endpoint
// (tests that build whole applications pass one of their own).
std::unique_ptr<shell::Plugin> single_instance(SecondInstanceFn on_second_instance, std::string id = "app.quorvane");

std::unique_ptr<shell::Plugin> opener();
std::unique_ptr<shell::Plugin> opener(std::shared_ptr<Launcher> launcher);

struct AutostartOptions {
  std::vector<std::string> args;  // extra launch arguments
  std::string app_name = "Quorvane";
  // The command started at login; empty: this executable.
  std::string executable;
  // Folder of the entry; empty: $XDG_CONFIG_HOME/autostart.
  std::string directory;
};
std::unique_ptr<shell::Plugin> autostart(AutostartOptions options = {});

std::unique_ptr<shell::Plugin> notification();
std::unique_ptr<shell::Plugin> notification(std::shared_ptr<Notifier> notifier);

std::unique_ptr<shell::Plugin> dialog(std::shared_ptr<FileDialogs> dialogs);
std::unique_ptr<shell::Plugin> clipboard_manager(std::shared_ptr<TextClipboard> clipboard);
std::unique_ptr<shell::Plugin> window_ops(std::shared_ptr<WindowExtras> extras);

std::unique_ptr<shell::Plugin> app_info(std::string name = "Quorvane", std::string version = "1.26.2");

}  // namespace qv::plugins
