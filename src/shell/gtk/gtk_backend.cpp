/*
 * Builds the GTK backend: it keeps the command line for later restarts, reads whether automation
 * is requested, and in create prepares the environment before GTK and the first web process start,
 * then builds and initializes a GtkApp. run returns 1 if create never succeeded.
 */
#include "shell/gtk/gtk_backend.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "shell/gtk/gtk_app.h"
#include "shell/gtk/web_context.h"
#include "shell/web_process_tunables.h"

namespace qv::shell {
namespace {

// /proc/self/cmdline is NUL-separated, so "app\0--x\0" gives {"app", "--x"}; the trailing NUL adds
// no empty item, and an unreadable file gives an empty list.
std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string cannot_open_display() {
  const char* name = std::getenv("DISPLAY");
  // The message names the DISPLAY value, or says it is unset.
  return std::string(kCannotOpenDisplay) + " " + (name && *name ? std::string(name) : std::string("(DISPLAY is not set)"));
}

class GtkBackend final : public Backend {
 public:
  GtkBackend(int argc, char** argv) {
    // /proc is read only when no argv was passed in.
    if (argc > 0 && argv)
      options_.argv.assign(argv, argv + argc);
    else
      options_.argv = own_command_line();
    options_.automation = gtk::automation_requested();
  }

  Result<AppPtr> create(const AppConfig& config, Hooks hooks) override {
    // Inspector server variables are kept only for automation.
    if (!options_.automation) gtk::drop_inspector_server_variables();
    // Before the first web process starts: it inherits our environment.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // GLIBC_TUNABLES is rewritten only when with_huge_page_tunable yields a merged value.
    if (auto merged = with_huge_page_tunable(tunables ? tunables : ""))
      ::setenv("GLIBC_TUNABLES", merged->c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) return Err{cannot_open_display()};
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    auto app = std::make_shared<gtk::GtkApp>(config, std::move(hooks), options_);
    if (auto s = app->initialize(config); !s.ok()) return Err{std::move(s).error()};
    // Stored only after initialize succeeds, so run returns 1 after a failed create.
    app_ = app;
    return AppPtr(app);
  }

  int run(RunEventFn on_run_event) override {
    if (!app_) return 1;
    return app_->run(std::move(on_run_event));
  }

 private:
  gtk::GtkShellOptions options_;
  std::shared_ptr<gtk::GtkApp> app_;
};

}  // namespace

std::unique_ptr<Backend> make_gtk_backend(int argc, char** argv) { return std::make_unique<GtkBackend>(argc, argv); }

}  // namespace qv::shell
