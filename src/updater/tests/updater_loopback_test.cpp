// The updater against a loopback HTTPS host whose CA is made for this run:
// feed checks, downloads with their events, and installs over a program file
// in a scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

#include "net/curl_transport.h"
#include "net/tests/tls_test_server.h"
#include "updater/tests/test_signer.h"
#include "updater/update_download.h"
#include "updater/updater_plugin.h"

namespace qv::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::testing::LoopbackHttpsTest;
using testing::TestSigner;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ok is false when the plugin answered through error(). value holds whatever JSON was sent.
struct Answer {
  bool ok = false;
  Json value;
};

// Each Responder callback fulfils the promise. A second answer would make set_value throw
// std::future_error, so a command that answers twice fails loudly.
class PromiseSink final : public shell::Responder::Sink {
 public:
  explicit PromiseSink(std::shared_ptr<std::promise<Answer>> p) : p_(std::move(p)) {}
  void value(const Json& v) override { p_->set_value({true, v}); }
  void string(std::string t) override { p_->set_value({true, Json(std::move(t))}); }
  void error(const Json& e) override { p_->set_value({false, e}); }

 private:
  std::shared_ptr<std::promise<Answer>> p_;
};

class UpdaterLoopback : public LoopbackHttpsTest {
 protected:
  static void SetUpTestSuite() {
    // A heap pointer shared by the whole suite, created here and deleted in TearDownTestSuite.
    files_ = new fs::path(fs::path(::testing::TempDir()) / ("updater-files-" + std::to_string(::getpid())));
    fs::create_directories(*files_);
    ::setenv("QV_LOOPBACK_FILES", files_->c_str(), 1);
    LoopbackHttpsTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    LoopbackHttpsTest::TearDownTestSuite();
    fs::remove_all(*files_);
    delete files_;
  }
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    // The rest is skipped when the server setup already failed fatally.
    if (HasFatalFailure()) return;
    program_dir_ = fs::path(::testing::TempDir()) / ("updater-program-" + std::to_string(::getpid()));
    fs::create_directories(program_dir_);
    program_ = program_dir_ / "quorvane";
    std::ofstream(program_, std::ios::binary) << old_program_;
  }
  void TearDown() override { fs::remove_all(program_dir_); }

  // Files written here are fetched under /files/<name>, as offer's urls and the tests' feed paths
  // show.
  static void serve(const std::string& name, const std::string& content) {
    std::ofstream(*files_ / name, std::ios::binary) << content;
  }
  // A feed offering version with the artifact file and its signature.
  void offer(const std::string& feed_name, const std::string& version, const std::string& artifact,
             const std::string& signature) {
    // The notes contain a newline and markup, so the check test can confirm they pass through
    // unchanged.
    Json feed = {{"version", version},
                 {"notes", "Line one\n<b>two</b>"},
                 {"pub_date", "2026-12-01T10:00:00Z"},
                 {"platforms", {{"linux-x86_64", {{"url", server_->url("/files/" + artifact)}, {"signature", signature}}}}}};
    serve(feed_name, feed.dump());
  }

  UpdaterConfig config(const std::string& feed_path) {
    UpdaterConfig c;
    c.endpoint = server_->url(feed_path);
    c.public_key = signer_.public_key();
    c.ca_file = server_->ca_file();
    // 1.26.2 is the running version that every newer-or-not case is judged against. The 2 s
    // stall_after keeps the stalled-download case short.
    c.current_version = "1.26.2";
    c.executable = program_;
    c.transport = transport_;
    c.stall_after = 2s;
    return c;
  }

  static Answer call(shell::Plugin& plugin, const std::string& command, Json args = Json::object()) {
    auto p = std::make_shared<std::promise<Answer>>();
    auto f = p->get_future();
    shell::Request r;
    r.command = "plugin:updater|" + command;
    r.args = std::move(args);
    r.window_label = "main";
    r.responder = shell::Responder(std::make_shared<PromiseSink>(p));
    plugin.handle(command, r);
    // The sink holds its own shared_ptr to the promise, so an answer arriving after the 20 s
    // timeout still has a live promise to set.
    if (f.wait_for(20s) != std::future_status::ready) return {false, "no answer"};
    return f.get();
  }
  static std::string text(const Answer& a) { return a.value.is_string() ? a.value.get<std::string>() : a.value.dump(); }

  // Checks the feed and installs what it offers; the install's answer.
  Answer check_and_install(const UpdaterConfig& c) {
    auto plugin = updater_plugin(c);
    auto found = call(*plugin, "check");
    if (!found.ok || !found.value.is_object()) return {false, "check: " + text(found)};
    // The rid from the check answer names the found release for the install. onEvent names where
    // download events go.
    return call(*plugin, "download_and_install", {{"rid", found.value["rid"]}, {"onEvent", "updater-download-1"}});
  }
  size_t files_beside_program() const {
    return size_t(std::distance(fs::directory_iterator(program_dir_), fs::directory_iterator()));
  }

  static fs::path* files_;
  std::shared_ptr<net::Transport> transport_ = std::make_shared<net::CurlTransport>();
  TestSigner signer_;
  fs::path program_dir_, program_;
  std::string old_program_ = "old program";
  std::string new_program_ = std::string(700000, 'N') + "new program";
};
fs::path* UpdaterLoopback::files_ = nullptr;

TEST_F(UpdaterLoopback, CheckOffersOnlyANewerRelease) {
  // 1.26.10 is newer than 1.26.2 by number, though not by text order.
  offer("newer.json", "1.26.10", "a", "sig");
  offer("same.json", "1.26.2", "a", "sig");
  offer("older.json", "1.26.1", "a", "sig");
  // A pre-release of the running version ranks below it, so nothing is offered.
  offer("pre.json", "1.26.2-rc.1", "a", "sig");
  serve("broken.json", R"({"version": "1.27.0"})");

  auto newer = call(*updater_plugin(config("/files/newer.json")), "check");
  ASSERT_TRUE(newer.ok) << text(newer);
  EXPECT_EQ(newer.value["version"], "1.26.10");
  EXPECT_EQ(newer.value["currentVersion"], "1.26.2");
  EXPECT_EQ(newer.value["body"], "Line one\n<b>two</b>");
  EXPECT_EQ(newer.value["date"], "2026-12-01T10:00:00Z");
  EXPECT_TRUE(newer.value["rid"].is_number_unsigned());
  EXPECT_EQ(newer.value["rawJson"]["version"], "1.26.10");

  for (const char* feed : {"/files/same.json", "/files/older.json", "/files/pre.json"}) {
    auto none = call(*updater_plugin(config(feed)), "check");
    // "No update" is a successful answer with a null value.
    EXPECT_TRUE(none.ok && none.value.is_null()) << feed << ": " << text(none);
  }
  auto broken = call(*updater_plugin(config("/files/broken.json")), "check");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(text(broken), "The release feed offers no download for linux-x86_64");
  auto missing = call(*updater_plugin(config("/files/absent.json")), "check");
  EXPECT_EQ(text(missing), "The release feed was answered with status 404");
}

TEST_F(UpdaterLoopback, PlainHttpIsRefusedWithoutARequest) {
  auto c = config("/files/newer.json");
  // A plain http endpoint is expected to fail with "builder error".
  c.endpoint = "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/newer.json";
  size_t before = server_->requests().size();
  auto answer = call(*updater_plugin(c), "check");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(text(answer), "builder error");
  // The pause gives any stray request time to reach the server before the request count is
  // compared.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server_->requests().size(), before);

  c.endpoint.clear();
  // An empty endpoint is answered with kNotConfigured.
  EXPECT_EQ(text(call(*updater_plugin(c), "check")), kNotConfigured);
}

TEST_F(UpdaterLoopback, AVerifiedDownloadReplacesTheProgram) {
  for (bool prehashed : {true, false}) {
    // The old program is restored each time, because the first pass replaced it.
    std::ofstream(program_, std::ios::binary) << old_program_;
    serve("new-program", new_program_);
    offer("good.json", "1.27.0", "new-program", signer_.sign(new_program_, {.prehashed = prehashed}));
    auto answer = check_and_install(config("/files/good.json"));
    ASSERT_TRUE(answer.ok) << text(answer);
    EXPECT_EQ(read(program_), new_program_);
    EXPECT_EQ(fs::status(program_).permissions() & fs::perms::all, fs::perms(0755));
    // Only the program remains, so the staged file was consumed by the rename.
    EXPECT_EQ(files_beside_program(), 1u);
  }
}

TEST_F(UpdaterLoopback, AnyFailureLeavesTheProgramAndNoDownload) {
  TestSigner other;
  std::string tampered = new_program_;
  // One byte at index 10 is changed, while the signature still covers the original program.
  tampered[10] = 'x';
  serve("new-program", new_program_);
  serve("tampered", tampered);
  offer("tampered.json", "1.27.0", "tampered", signer_.sign(new_program_));
  offer("other-key.json", "1.27.0", "new-program", other.sign(new_program_));
  // The signed comment names 1.26.0 while the feed offers 1.27.0, so the mismatch check refuses it
  // before the newer-than check runs.
  offer("replayed.json", "1.27.0", "new-program",
        signer_.sign(new_program_, {.trusted_comment = "timestamp:1\tversion:1.26.0"}));
  // This points at a server path outside /files/ and is expected to end with the stalled-download
  // error.
  offer("trickle.json", "1.27.0", "../trickle/2000000", signer_.sign(new_program_));
  // Served whole, but the case caps downloads at 1000 bytes against the 700011-byte program.
  offer("large.json", "1.27.0", "new-program", signer_.sign(new_program_));
  offer("gone.json", "1.27.0", "absent", signer_.sign(new_program_));

  struct Case {
    const char* feed;
    uint64_t cap;
    const char* error;
  };
  const Case cases[] = {
      {"/files/tampered.json", 1 << 24, "The update's signature does not match the downloaded file"},
      {"/files/other-key.json", 1 << 24, "The update was signed with another key"},
      {"/files/replayed.json", 1 << 24, "The update's signature is for version 1.26.0, not the offered 1.27.0"},
      {"/files/large.json", 1000, "The update is larger than allowed (1000 bytes)"},
      {"/files/trickle.json", 1 << 24, "The update download broke off or stalled"},
      {"/files/gone.json", 1 << 24, "The update download was answered with status 404"},
  };
  for (const auto& c : cases) {
    auto cfg = config(c.feed);
    cfg.max_download_bytes = c.cap;
    auto answer = check_and_install(cfg);
    EXPECT_FALSE(answer.ok) << c.feed;
    EXPECT_EQ(text(answer), c.error) << c.feed;
    EXPECT_EQ(read(program_), old_program_) << c.feed;
    // After every failure the staged file is gone as well as the program being unchanged.
    EXPECT_EQ(files_beside_program(), 1u) << c.feed;
  }
}

TEST_F(UpdaterLoopback, DownloadEventsAddUpToTheFile) {
  serve("new-program", new_program_);
  // A client is built directly so that download_update is tested without the plugin.
  auto client = transport_->build({.user_agent = "t", .ca_file = server_->ca_file()});
  ASSERT_TRUE(client.ok());
  auto file = StagedUpdate::create(program_);
  ASSERT_TRUE(file.ok()) << file.error();
  std::optional<uint64_t> announced;
  int started = 0;
  uint64_t total = 0, after_done = 0;
  std::promise<Result<Downloaded>> done;
  std::atomic<bool> finished{false};
  DownloadEvents events;
  // started must fire once, before any progress has been counted.
  events.started = [&](std::optional<uint64_t> n) {
    ++started;
    announced = n;
    EXPECT_EQ(total, 0u);
  };
  events.progress = [&](uint64_t n) {
    total += n;
    // Progress reported after completion is counted and must stay zero.
    if (finished) ++after_done;
  };
  download_update(**client, server_->url("/files/new-program"), **file, 1 << 24, events, [&](Result<Downloaded> r) {
    finished = true;
    done.set_value(std::move(r));
  });
  auto result = done.get_future().get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(started, 1);
  // The announced size must equal the file's length.
  EXPECT_EQ(announced, new_program_.size());
  EXPECT_EQ(total, new_program_.size());
  EXPECT_EQ(after_done, 0u);
  EXPECT_EQ(result->size, new_program_.size());
  // A one-shot digest of the program must equal the digest built up during the download.
  FileDigest d;
  d.update(new_program_);
  EXPECT_EQ(result->digest, d.finish());
  EXPECT_EQ(read((*file)->path()), new_program_);
}

}  // namespace
}  // namespace qv::updater
