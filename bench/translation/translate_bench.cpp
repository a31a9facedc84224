// Median round trip of one web-path translation through the core's client
// (a new client per call, which loads the CA store each time, as the command
// does), beside `curl` sending the same GET with the same agent to the same
// loopback host in the same run.
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "loopback_bench.h"
#include "net/curl_transport.h"
#include "translation/web_translate.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

double core_ms(const translation::TranslationContext& context, const std::string& text) {
  std::promise<bool> done;
  auto start = Clock::now();
  translation::translate_with_web_endpoint(context, text, "de",
                                           [&](translation::TranslationResult r) { done.set_value(r.success); });
  bool ok = done.get_future().get();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!ok) std::fprintf(stderr, "core translation failed\n");
  return ms;
}

double curl_ms(const std::string& url, const std::string& ca) {
  return bench::timed_run({"curl", "-s", "-o", "/dev/null", "--cacert", ca, "-A", translation::kWebUserAgent, url});
}

}  // namespace

int main() {
  net::testing::LoopbackHttpsServer server;
  if (!bench::start_loopback(server)) return 1;
  translation::TranslationContext context;
  context.transport = std::make_shared<net::CurlTransport>();
  context.config.web_host = "127.0.0.1:" + std::to_string(server.port());
  context.config.ca_file = server.ca_file();

  struct Text {
    const char* name;
    std::string text;
  } texts[] = {
      {"one sentence", "The quick brown fox jumps over the lazy dog."},
      {"a page of OCR text", std::string(4000, 'a') + " & " + std::string(4000, 'b')},
  };
  constexpr int kRuns = 15;
  std::printf("%-20s %12s %12s %8s\n", "text", "core ms", "curl ms", "ratio");
  for (const auto& t : texts) {
    std::string url = translation::web_request_url(context.config, t.text, "de");
    core_ms(context, t.text);  // warm-up: page cache, server threads
    std::vector<double> core, curl;
    for (int i = 0; i < kRuns; ++i) {
      core.push_back(core_ms(context, t.text));
      curl.push_back(curl_ms(url, server.ca_file()));
    }
    double c = bench::median(core), k = bench::median(curl);
    std::printf("%-20s %12.2f %12.2f %8.2f   (%zu bytes, %d runs)\n", t.name, c, k, c / k, t.text.size(), kRuns);
  }
  return 0;
}
