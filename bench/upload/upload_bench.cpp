// Median call-to-reply time of an upload through the core's client, beside
// `curl -F key=... -F image=<file` to the same loopback host in the same run,
// and the process's peak resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "image/base64.h"
#include "image/png.h"
#include "loopback_bench.h"
#include "net/curl_transport.h"
#include "upload/cloud_upload.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;
// The same 32-character key goes to the core through api_key and to curl as the key field.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

std::string screenshot_base64() {
  // Tiles are 240 × 270 pixels, and a tile is noisy when its column index plus its row index is a
  // multiple of 3. Tile (0,0) is noisy, while (1,0) and (0,1) are flat.
  image::RgbaImage img(1920, 1080);
  std::mt19937 rng(7);
  for (uint32_t y = 0; y < img.height; ++y) {
    uint8_t* row = img.row(y);
    for (uint32_t x = 0; x < img.width; ++x) {
      // A desktop-like mix: flat panels with some noisy areas.
      bool noisy = (x / 240 + y / 270) % 3 == 0;
      // In flat tiles, red rises from 0 to 254 across the width and green is y / 5 (0 to 215).
      // Blue and alpha are constant.
      uint8_t base = static_cast<uint8_t>((x * 255) / 1920);
      row[x * 4] = noisy ? static_cast<uint8_t>(rng()) : base;
      row[x * 4 + 1] = noisy ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(y / 5);
      row[x * 4 + 2] = 200;
      row[x * 4 + 3] = 255;
    }
  }
  auto png = image::encode_png(img);
  // A failed encode yields an empty body.
  if (!png.ok()) return {};
  return image::base64_encode(*png);
}

double core_upload_ms(upload::UploadContext context, const std::string& data) {
  std::promise<bool> done;
  auto start = Clock::now();
  upload::upload_to_cloud(context, data, "imgbb", [&](Result<upload::UploadRecord> r) { done.set_value(r.ok()); });
  bool ok = done.get_future().get();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!ok) std::fprintf(stderr, "core upload failed\n");
  return ms;
}

double curl_upload_ms(const std::string& url, const std::string& ca, const std::string& file) {
  return bench::timed_run({"curl", "-s", "-o", "/dev/null", "--cacert", ca, "-H", "Expect:", "-F",
                           std::string("key=") + kKey, "-F", "image=<" + file, url});
}

}  // namespace

int main() {
  net::testing::LoopbackHttpsServer server;
  if (!bench::start_loopback(server)) return 1;
  upload::UploadContext context;
  context.transport = std::make_shared<net::CurlTransport>();
  context.config.endpoint = server.url("/ok/bench");
  context.config.ca_file = server.ca_file();
  context.api_key = [] { return std::string(kKey); };
  // The upload's blocking work runs inline on the calling thread, the clock always reads 0 and
  // progress reports are dropped.
  context.run_blocking = [](std::function<void()> work) { work(); };
  context.unix_seconds = [] { return uint64_t{0}; };
  context.progress = [](const qv::Json&) {};

  struct Body {
    const char* name;
    std::string data;
    int runs;
  } bodies[] = {
      {"1920x1080 PNG", screenshot_base64(), 9},
      {"44,739,243 characters", std::string(44739243, 'A'), 3},
  };
  std::printf("%-24s %12s %12s %8s\n", "body", "core ms", "curl ms", "ratio");
  for (auto& b : bodies) {
    char path[] = "/tmp/qv-upload-bench-XXXXXX";
    // mkstemp fills in the XXXXXX part. Only the name is kept, and the file is rewritten through
    // ofstream.
    int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    std::ofstream(path, std::ios::binary) << b.data;
    std::vector<double> core, curl;
    // The warm-up call is timed but not recorded.
    core_upload_ms(context, b.data);  // warm-up: TLS session, page cache
    for (int i = 0; i < b.runs; ++i) {
      core.push_back(core_upload_ms(context, b.data));
      curl.push_back(curl_upload_ms(server.url("/ok/bench"), server.ca_file(), path));
    }
    unlink(path);
    double c = bench::median(core), k = bench::median(curl);
    // A ratio above 1 means the core took longer than curl.
    std::printf("%-24s %12.1f %12.1f %8.2f   (%zu chars, %d runs)\n", b.name, c, k, c / k, b.data.size(), b.runs);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss in KiB divided by 1024 gives MiB.
  std::printf("peak RSS of this process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
