/*
 * Registers two commands with the shell. check reads the release feed and, when it names a newer
 * version, stores it as an offer under a fresh id. download_and_install takes such an id, verifies
 * the feed's signature metadata, streams the file with download_update, checks the whole file's
 * signature and installs it. Offers live in a small map guarded by mutex_, and installing_ lets
 * only one install run at a time. The install work moves from the command to a task, then to the
 * network thread, then to a blocking run for the final check.
 */
#include "updater/updater_plugin.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

#include "command/command.h"
#include "plugins/command_plugin.h"
#include "updater/minisign.h"
#include "updater/release_feed.h"
#include "updater/signed_version.h"
#include "updater/staged_update.h"
#include "updater/update_download.h"
#include "updater/version_order.h"

namespace qv::updater {
namespace {

constexpr const char* kUserAgent = "Quorvane-Updater";
// Only the newest offers are kept; an id stops resolving once eight newer offers have been stored.
constexpr size_t kKeptOffers = 8;

// Channel names become event names of the calling window.
bool channel_ok(const std::string& name) {
  // Allows 1 to 128 characters, each a letter, digit, '-', '_', ':' or '/'; for example
  // "update:progress" passes and "a b" fails.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != ':' && c != '/') return false;
  return true;
}

class UpdaterPlugin final : public plugins::CommandPlugin {
 public:
  explicit UpdaterPlugin(UpdaterConfig config) : CommandPlugin("updater"), config_(std::move(config)) {
    on("check", [this](shell::Request& r) { check(r); });
    on("download_and_install", [this](shell::Request& r) { install(r); });
  }

 private:
  bool configured() const { return !config_.endpoint.empty() && !config_.public_key.empty(); }

  // Builds a fresh client on each call with the given overall timeout; the connect and stall
  // limits and the CA file come from the config. A missing transport becomes an error result.
  Result<std::shared_ptr<net::Client>> client(std::chrono::milliseconds timeout) {
    if (!config_.transport) return Err{std::string("The update client is not available")};
    net::ClientConfig c;
    c.user_agent = std::string(kUserAgent) + "/" + config_.current_version;
    c.timeout = timeout;
    c.connect_timeout = config_.connect_timeout;
    c.stall_after = config_.stall_after;
    c.ca_file = config_.ca_file;
    auto built = config_.transport->build(c);
    if (!built.ok()) return Err{net::describe(built.error())};
    return *built;
  }

  void check(shell::Request& r) {
    if (!configured()) return r.responder.reject(kNotConfigured);
    auto c = client(config_.feed_timeout);
    if (!c.ok()) return r.responder.reject(c.error());
    net::Request request;
    request.url = config_.endpoint;
    request.https_only = true;
    request.max_body = config_.max_feed_bytes;
    request.headers.emplace_back("Accept", "application/json");
    // The responder is copied out so the completion can answer after r is gone, and the lambda's
    // copy of the client keeps it alive while the request is in flight.
    auto responder = r.responder;
    (*c)->send(std::move(request), [this, responder, keep = *c](net::Outcome outcome) {
      auto answer = read_feed(outcome);
      if (!answer.ok()) return responder.reject(answer.error());
      responder.resolve(*answer);
    });
  }

  Result<Json> read_feed(const net::Outcome& outcome) {
    if (auto* failure = std::get_if<net::Failure>(&outcome)) return Err{net::describe(*failure)};
    const auto& reply = std::get<net::Response>(outcome);
    if (!reply.success()) return Err{"The release feed was answered with status " + std::to_string(reply.status)};
    if (reply.body_failed) return Err{std::string("The release feed could not be read whole")};
    auto feed = parse_release_feed(reply.body);
    if (!feed.ok()) return Err{feed.error()};
    // An older, equal or unparsable feed version answers null, and no offer is stored for it.
    if (!is_newer(feed->version, config_.current_version)) return Json(nullptr);
    uint32_t rid;
    {
      std::lock_guard lock(mutex_);
      // Ids start at 1 and rise by one per newer feed; with kKeptOffers 8, storing id 9 erases id
      // 1, the smallest key and so the oldest.
      rid = ++last_rid_;
      offers_[rid] = *feed;
      while (offers_.size() > kKeptOffers) offers_.erase(offers_.begin());
    }
    // The page passes rid back to download_and_install; a missing publication date becomes null
    // rather than an empty string.
    return Json{{"rid", rid},
                {"currentVersion", config_.current_version},
                {"version", feed->version},
                {"date", feed->pub_date.empty() ? Json(nullptr) : Json(feed->pub_date)},
                {"body", feed->notes},
                {"rawJson", feed->raw}};
  }

  void install(shell::Request& r) {
    if (!configured()) return r.responder.reject(kNotConfigured);
    command::Args args(r);
    auto rid = args.get<uint32_t>("rid");
    if (!rid.ok()) return r.responder.reject(rid.error());
    auto channel = args.get<std::string>("onEvent");
    if (!channel.ok()) return r.responder.reject(channel.error());
    if (!channel_ok(*channel)) return r.responder.reject(std::string("The progress channel name is not usable"));
    std::optional<ReleaseFeed> offer;
    {
      std::lock_guard lock(mutex_);
      // The offer is copied out under the lock, so the map may drop it while the install runs.
      if (auto it = offers_.find(*rid); it != offers_.end()) offer = it->second;
    }
    if (!offer) return r.responder.reject(std::string("No update to install: the last check offered none"));
    // exchange sets the flag and returns its old value, so a second request arriving during an
    // install is refused; the exits of start_install and finish_install clear it through fail or
    // on success.
    if (installing_.exchange(true)) return r.responder.reject(std::string("An update is already being installed"));
    plugins::run_as_task(r, [this, offer = std::move(*offer), channel = *channel](shell::Request& req) {
      start_install(req, offer, channel);
    });
  }

  // Shared by the event callbacks and the download completion; it owns the staged file and the
  // client for the whole transfer.
  struct Job {
    shell::Request request;
    ReleaseFeed offer;
    std::string channel;
    PublicKey key;
    Signature signature;
    std::unique_ptr<StagedUpdate> file;
    std::shared_ptr<net::Client> client;
  };

  void emit(const Job& job, const Json& message) {
    // Events are dropped when there is no app or no window label to address.
    if (job.request.app && !job.request.window_label.empty())
      job.request.app->emit_to(job.request.window_label, job.channel, message);
  }

  void fail(const shell::Request& r, const std::string& error) {
    // Cleared before rejecting, so the page may request a new install as soon as it hears of the
    // failure.
    installing_ = false;
    r.responder.reject(error);
  }

  // On the blocking pool: everything the feed's signature can tell before a
  // byte is downloaded, then the staged file.
  void start_install(shell::Request& r, ReleaseFeed offer, std::string channel) {
    // job is filled only after every check has passed; an earlier return drops the local file and
    // client with it.
    auto job = std::make_shared<Job>();
    job->request = r;
    job->channel = std::move(channel);
    auto key = parse_public_key(config_.public_key);
    if (!key.ok()) return fail(r, key.error());
    auto sig = parse_signature(offer.signature);
    if (!sig.ok()) return fail(r, sig.error());
    if (auto s = check_trusted_comment(*key, *sig); !s.ok()) return fail(r, s.error());
    if (auto s = check_signed_version(*sig, offer.version, config_.current_version); !s.ok()) return fail(r, s.error());
    auto file = StagedUpdate::create(config_.executable);
    if (!file.ok()) return fail(r, file.error());
    auto c = client(config_.download_timeout);
    if (!c.ok()) return fail(r, c.error());
    job->key = *key;
    job->signature = std::move(*sig);
    job->file = std::move(*file);
    job->client = *c;
    job->offer = std::move(offer);

    DownloadEvents events;
    events.started = [this, job](std::optional<uint64_t> length) {
      emit(*job, {{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
    };
    events.progress = [this, job](uint64_t chunk) {
      emit(*job, {{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
    };
    // Each callback captures job, keeping the file, the client, the key and the signature alive
    // until the completion has run.
    download_update(*job->client, job->offer.url, *job->file, config_.max_download_bytes, std::move(events),
                    [this, job](Result<Downloaded> downloaded) {
                      if (!downloaded.ok()) {
                        job->file.reset();  // deletes the partial download
                        return fail(job->request, downloaded.error());
                      }
                      emit(*job, {{"event", "Finished"}});
                      // The signature check reads the staged file, so it runs on the blocking pool
                      // when an app exists, and otherwise on this thread.
                      auto finish = [this, job, d = *downloaded] { finish_install(*job, d); };
                      if (job->request.app) job->request.app->runtime().spawn_blocking(finish);
                      else finish();
                    });
  }

  void finish_install(Job& job, const Downloaded& downloaded) {
    auto checked = check_file_signature(job.key, job.signature, downloaded.digest, job.file->path(),
                                        config_.max_download_bytes);
    // install runs only when the signature check passed; either error falls through to fail below.
    Status installed = checked.ok() ? job.file->install() : checked;
    // The staged file is released whether or not install succeeded.
    job.file.reset();
    if (!installed.ok()) return fail(job.request, installed.error());
    installing_ = false;
    job.request.responder.resolve(nullptr);
  }

  UpdaterConfig config_;
  std::mutex mutex_;
  uint32_t last_rid_ = 0;
  // Keyed by rid; the map's ascending order makes begin() the oldest offer.
  std::map<uint32_t, ReleaseFeed> offers_;
  std::atomic<bool> installing_{false};
};

}  // namespace

std::unique_ptr<shell::Plugin> updater_plugin(UpdaterConfig config) {
  return std::make_unique<UpdaterPlugin>(std::move(config));
}

}  // namespace qv::updater
