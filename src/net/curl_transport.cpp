#include "net/curl_transport.h"

#include <curl/curl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/thread_name.h"
#include "net/curl_transfer.h"

namespace qv::net {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
// An hour: a post wakes the loop long before; the bound only keeps the wait finite.
constexpr long kIdleWait = 3600L * 1000;

// Loads the bundle the way the TLS layer will; a store that cannot be loaded
// (or holds no certificate) means no client can verify anything.
bool ca_bundle_loads(const std::string& path) {
  X509_STORE* store = X509_STORE_new();
  if (!store) return false;
  bool ok = X509_STORE_load_file(store, path.c_str()) == 1;
  if (ok) {
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    ok = objects && sk_X509_OBJECT_num(objects) > 0;
  }
  X509_STORE_free(store);
  return ok;
}

std::string system_ca_bundle() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info && info->cainfo) return info->cainfo;
  return "/etc/ssl/certs/ca-certificates.crt";
}

}  // namespace

namespace {

// What the network thread works on. Other threads only post closures; the
// multi handle, the transfers and the timers are touched on that thread alone.
// The thread holds its own reference, so the loop may be let go from inside
// one of its completions.
class LoopCore {
 public:
  LoopCore() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
  }

  // An empty closure asks the loop to stop.
  // The wake-up is sent under the lock: once the loop sees `stopping_` it
  // frees the multi handle, which must not happen before the wake-up is out.
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (fn) inbox_.push_back(std::move(fn));
    else stopping_ = true;
    curl_multi_wakeup(multi_);
  }

  void start(const ClientConfig& config, Request request, Client::Done done) {
    post([this, config, request = std::move(request), done = std::move(done)]() mutable {
      auto transfer = CurlTransfer::create(config, std::move(request), done);
      if (!transfer.ok()) {
        done(std::move(transfer).error());
        return;
      }
      auto t = std::move(transfer).value();
      if (curl_multi_add_handle(multi_, t->easy()) != CURLM_OK) {
        done(Failure{FailureKind::Builder, {}});
        return;
      }
      transfers_.emplace(t->easy(), std::move(t));
    });
  }

  void after(std::chrono::milliseconds delay, std::function<void()> fn) {
    SteadyTime when = std::chrono::steady_clock::now() + delay;
    post([this, when, fn = std::move(fn)]() mutable { timers_.emplace(when, std::move(fn)); });
  }

  void run() {
    set_current_thread_name("quorvane-network");
    for (;;) {
      std::deque<std::function<void()>> work;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        work.swap(inbox_);
      }
      for (auto& fn : work) fn();
      int running = 0;
      curl_multi_perform(multi_, &running);
      finish_done();
      run_due_timers();

      long curl_wait = -1;
      curl_multi_timeout(multi_, &curl_wait);
      // Idle (nothing in flight, no timer) the thread sleeps until a post
      // wakes it: an app at rest should not tick once a second.
      long wait = curl_wait >= 0 ? curl_wait : transfers_.empty() && timers_.empty() ? kIdleWait : 1000;
      if (!timers_.empty()) {
        auto until = std::chrono::duration_cast<std::chrono::milliseconds>(timers_.begin()->first -
                                                                           std::chrono::steady_clock::now());
        wait = std::min<long>(wait, std::max<long>(0, until.count()));
      }
      {
        std::lock_guard lock(mutex_);
        if (!inbox_.empty() || stopping_) continue;
      }
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
  }

 private:

  void finish_done() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi_, easy);
      auto it = transfers_.find(easy);
      if (it == transfers_.end()) continue;
      auto transfer = std::move(it->second);
      transfers_.erase(it);
      transfer->finish(code);
    }
  }

  void run_due_timers() {
    auto now = std::chrono::steady_clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
      auto fn = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      fn();
    }
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> inbox_;
  bool stopping_ = false;
  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::unordered_map<CURL*, std::unique_ptr<CurlTransfer>> transfers_;
  std::multimap<SteadyTime, std::function<void()>> timers_;
};

}  // namespace

class CurlLoop {
 public:
  CurlLoop() : core_(std::make_shared<LoopCore>()) {
    thread_ = std::thread([core = core_] { core->run(); });
  }
  ~CurlLoop() {
    core_->post({});
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
  LoopCore& core() { return *core_; }

 private:
  std::shared_ptr<LoopCore> core_;
  std::thread thread_;
};

namespace {

class CurlClient final : public Client {
 public:
  CurlClient(std::shared_ptr<CurlLoop> loop, ClientConfig config) : loop_(std::move(loop)), config_(std::move(config)) {}
  void send(Request request, Done done) override { loop_->core().start(config_, std::move(request), std::move(done)); }
  void after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    loop_->core().after(delay, std::move(fn));
  }

 private:
  std::shared_ptr<CurlLoop> loop_;
  ClientConfig config_;
};

}  // namespace

CurlTransport::CurlTransport() : loop_(std::make_shared<CurlLoop>()) {}
CurlTransport::~CurlTransport() = default;

Result<std::shared_ptr<Client>, Failure> CurlTransport::build(const ClientConfig& config) {
  std::string bundle = config.ca_file ? config.ca_file->string() : system_ca_bundle();
  if (!ca_bundle_loads(bundle)) return Err{Failure{FailureKind::Builder, {}}};
  return std::shared_ptr<Client>(std::make_shared<CurlClient>(loop_, config));
}

std::shared_ptr<Transport> curl_transport() {
  // Lives until the process ends: pending transfers of a closing process are
  // simply dropped with it.
  static auto* transport = new std::shared_ptr<Transport>(std::make_shared<CurlTransport>());
  return *transport;
}

}  // namespace qv::net
