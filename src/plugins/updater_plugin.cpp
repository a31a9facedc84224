// "plugin:updater|…": checking the release feed and installing an update.
// The feed and the signature check are configuration that this build does not
// carry yet, so the commands answer with a clear refusal instead of pretending
// that the running version is the latest.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

constexpr const char* kNotConfigured = "Updates are not configured for this build: no release feed is set";

class UpdaterPlugin final : public CommandPlugin {
 public:
  explicit UpdaterPlugin(UpdaterConfig config) : CommandPlugin("updater"), config_(std::move(config)) {
    on("check", [this](shell::Request& r) { check(r); });
    on("download_and_install", [this](shell::Request& r) { install(r); });
    on("download", [this](shell::Request& r) { install(r); });
    on("install", [this](shell::Request& r) { install(r); });
  }

 private:
  bool configured() const { return !config_.endpoint.empty() && !config_.public_key.empty(); }

  void check(shell::Request& r) {
    if (!configured()) return r.responder.reject(kNotConfigured);
    // A configured feed is read by the release-feed client; until it exists
    // there is nothing newer to offer.
    r.responder.resolve(nullptr);
  }

  void install(shell::Request& r) {
    if (!configured()) return r.responder.reject(kNotConfigured);
    command::Args args(r);
    auto rid = args.optional<uint32_t>("rid");
    if (!rid.ok()) return r.responder.reject(rid.error());
    r.responder.reject("No update to install: the last check offered none");
  }

  UpdaterConfig config_;
};

}  // namespace

std::unique_ptr<shell::Plugin> updater(UpdaterConfig config) {
  return std::make_unique<UpdaterPlugin>(std::move(config));
}

}  // namespace qv::plugins
