// Median time to download and verify a 100 MB update through the core's
// client, beside `curl -o` followed by `minisign -Vm` on the same file from
// the same loopback host, and the process's peak resident memory before and
// after (the file streams to disk and into the digest, so it stays flat).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string_view>
#include <string>
#include <vector>

#include "loopback_bench.h"
#include "net/curl_transport.h"
#include "updater/minisign.h"
#include "updater/staged_update.h"
#include "updater/tests/test_signer.h"
#include "updater/update_download.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// 100 << 20 = 104,857,600 bytes.
constexpr uint64_t kSize = 100ull << 20;

// ru_maxrss is the peak resident size in kilobytes on Linux. It never goes down, so comparing the
// before and after figures shows only growth.
long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Decodes standard (not URL-safe) base64 with libsodium. A decoded value is never longer than its
// text, so a buffer of the input's size is enough, and n then trims it to the decoded length.
std::string decoded(const std::string& base64) {
  std::string out(base64.size(), '\0');
  size_t n = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), base64.data(), base64.size(), nullptr, &n,
                    nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(n);
  return out;
}

void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// One download and verification through the core; false when it failed.
bool core_run(net::Client& client, const std::string& url, const fs::path& target, const updater::PublicKey& key,
              const updater::Signature& sig) {
  // Creates the staged file at target. Each sample uses the same target path.
  auto file = updater::StagedUpdate::create(target);
  if (!file.ok()) return false;
  std::promise<Result<updater::Downloaded>> done;
  // The promise turns the callback into a blocking wait. get() returns only once the callback has
  // run.
  updater::download_update(client, url, **file, kSize + 1, {}, [&](Result<updater::Downloaded> r) {
    done.set_value(std::move(r));
  });
  auto got = done.get_future().get();
  if (!got.ok()) return false;
  // The check is given the digest the download computed while streaming, together with the path of
  // the staged file.
  return updater::check_file_signature(key, sig, got->digest, (*file)->path(), kSize + 1).ok();
}

}  // namespace

int main() {
  // Without QV_BENCH_SAMPLES there are three samples. atoi turns text that is not a number into 0.
  int samples = std::getenv("QV_BENCH_SAMPLES") ? std::atoi(std::getenv("QV_BENCH_SAMPLES")) : 3;
  // The process id in the folder name keeps simultaneous runs apart.
  fs::path dir = fs::temp_directory_path() / ("update-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "served");
  fs::create_directories(dir / "install");

  // Written and hashed in blocks, so the bench itself never holds the file.
  updater::FileDigest digest;
  {
    std::ofstream out(dir / "served" / "artifact", std::ios::binary);
    std::mt19937_64 rng(11);
    // 1 << 17 values × 8 bytes = 1 MiB per block, so exactly 100 blocks reach kSize.
    std::vector<uint64_t> block(1 << 17);
    for (uint64_t written = 0; written < kSize; written += block.size() * 8) {
      for (auto& v : block) v = rng();
      std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size() * 8);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      // The digest is fed the very bytes that are written, so the signature below covers the whole
      // served file.
      digest.update(bytes);
    }
  }
  updater::testing::TestSigner signer;
  std::string sig_text = signer.sign_digest(digest.finish(), {});
  // minisign reads these two files through -p and -x in each tool run.
  write(dir / "key.pub", decoded(signer.public_key()));
  write(dir / "artifact.minisig", decoded(sig_text));

  ::setenv("QV_LOOPBACK_FILES", (dir / "served").c_str(), 1);
  net::testing::LoopbackHttpsServer server;
  if (!bench::start_loopback(server)) return 1;
  std::string url = server.url("/files/artifact");
  auto transport = std::make_shared<net::CurlTransport>();
  net::ClientConfig config;
  config.user_agent = "update-bench";
  config.timeout = std::chrono::minutes(5);
  config.ca_file = server.ca_file();
  auto client = transport->build(config);
  auto key = updater::parse_public_key(signer.public_key());
  auto sig = updater::parse_signature(sig_text);
  if (!client.ok() || !key.ok() || !sig.ok()) return 1;

  // Taken after the artifact was generated, which held only one 1 MiB block at a time.
  long rss_before = peak_rss_kib();
  std::vector<double> core_ms, tool_ms;
  for (int i = 0; i < samples; ++i) {
    auto start = Clock::now();
    if (!core_run(**client, url, dir / "install" / "quorvane", *key, *sig)) {
      std::fprintf(stderr, "core download or verification failed\n");
      return 1;
    }
    // The core time includes creating the staged file, the download and the signature check.
    core_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    std::string out = (dir / "curl-out").string();
    double fetch = bench::timed_run({"curl", "-s", "--cacert", server.ca_file(), "-o", out, url});
    // A negative time means the tool run failed. A failed curl skips minisign and the sample is
    // abandoned.
    double check = fetch < 0 ? -1
                             : bench::timed_run({"minisign", "-q", "-Vm", out, "-x", (dir / "artifact.minisig").string(),
                                                 "-p", (dir / "key.pub").string()});
    if (check < 0) return 1;
    // The tool figure is the sum of two separately timed processes.
    tool_ms.push_back(fetch + check);
    // Removing the file makes the next curl start from nothing.
    fs::remove(out);
  }
  long rss_after = peak_rss_kib();

  std::printf("%-34s %12s\n", "100 MB update, median of runs", "ms");
  std::printf("%-34s %12.0f\n", "core: download + verify", bench::median(core_ms));
  std::printf("%-34s %12.0f\n", "curl -o, then minisign -Vm", bench::median(tool_ms));
  std::printf("%-34s %9ld KiB\n", "peak RSS before downloads", rss_before);
  std::printf("%-34s %9ld KiB\n", "peak RSS after downloads", rss_after);
  // Early returns leave the temporary folder in place.
  fs::remove_all(dir);
  return 0;
}
