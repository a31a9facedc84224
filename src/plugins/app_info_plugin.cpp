// "plugin:app|…": the application's name and version.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

// Answers the "version" and "name" commands with the strings given at construction, each copied
// into its handler, without reading the request.
class AppInfoPlugin final : public CommandPlugin {
 public:
  AppInfoPlugin(std::string name, std::string version) : CommandPlugin("app") {
    on("version", [version](shell::Request& r) { r.responder.resolve(version); });
    on("name", [name](shell::Request& r) { r.responder.resolve(name); });
  }
};

}  // namespace

// The caller owns the returned plugin.
std::unique_ptr<shell::Plugin> app_info(std::string name, std::string version) {
  return std::make_unique<AppInfoPlugin>(std::move(name), std::move(version));
}

}  // namespace qv::plugins
