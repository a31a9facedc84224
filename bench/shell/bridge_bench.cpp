// Measures the bridge in the real web view: invoke round trips, large replies
// as JSON values and as direct strings, a large byte view as an argument,
// events per second, and a 10 MB PNG fetched through the app scheme. Prints
// one table.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <random>
#include <string>

#include "shell/bridge_payload.h"
#include "shell/builder.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"

using namespace qv;
using namespace qv::shell;

namespace {

// Answers the commands that kMeasure invokes, so each name here must match a q.invoke string in
// that script. It returns false for any other name and true once the responder has been given a
// reply.
bool handle(Request& r) {
  if (r.command == "ping") {
    // A null reply keeps the payload as small as it can be, so this row measures the bare round
    // trip.
    r.responder.resolve(nullptr);
  } else if (r.command == "string_reply") {
    // The "size" argument defaults to 0, so a call without it replies with an empty string. For
    // size 1024 the reply is 1024 'a' characters, sent through resolve_string rather than as a
    // JSON value.
    r.responder.resolve_string(std::string(r.args.value("size", 0u), 'a'));
  } else if (r.command == "json_reply") {
    // The same characters as string_reply, but wrapped as a JSON string value, so the two rows
    // compare the two reply paths at equal sizes.
    r.responder.resolve(Json(std::string(r.args.value("size", 0u), 'a')));
  } else if (r.command == "bytes_arg") {
    auto bytes = take_byte_arg(r, "png");
    // Replies with the byte count only when the argument was taken and holds a value, and with
    // null otherwise. The page compares the reply with bytes.length (600000) and throws 'bytes
    // lost' on a mismatch.
    r.responder.resolve(bytes.ok() && *bytes ? Json((*bytes)->size()) : Json(nullptr));
  } else if (r.command == "emit_burst") {
    int n = r.args.value("count", 0);
    // All n events are emitted before the call resolves. The page counts them in its own listener
    // and stops the clock only when it has seen the 20000th.
    for (int i = 0; i < n; ++i) r.app->emit_to(r.window_label, "burst", i);
    r.responder.resolve(n);
  } else {
    return false;
  }
  return true;
}

// A PNG of random pixels, stored without compression: about 10 MB.
std::shared_ptr<std::vector<uint8_t>> big_png() {
  // 1830 × 1830 pixels × 3 bytes = 10,046,700 bytes of RGB. With compression 0 the PNG stays about
  // that size, which is above the 9e6 bytes the page requires of the fetched body.
  const int side = 1830;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, side, side);
  // A fixed seed gives the same noise in every run.
  std::mt19937 rng(7);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // A row may be padded beyond side * 3 bytes, so rows are addressed by the stride and only the
  // pixel bytes are written.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side * 3; ++x) pixels[y * stride + x] = guchar(rng());
  gchar* buffer = nullptr;
  gsize size = 0;
  // The option list is key/value pairs ending with nullptr, and "0" turns off compression.
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, "compression", "0", nullptr);
  // The bytes are copied into a shared vector because the buffer that gdk-pixbuf allocated is
  // released with g_free right after.
  auto out = std::make_shared<std::vector<uint8_t>>(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

// Runs in the page; returns the rows of the table.
constexpr const char* kMeasure = R"JS(
const q = window.__QUORVANE__;
const rows = [];
const time = async (runs, fn) => {
  await fn();  // warm up
  const t0 = performance.now();
  for (let i = 0; i < runs; i++) await fn();
  return (performance.now() - t0) / runs;
};
rows.push(['invoke round trip, small call', await time(2000, () => q.invoke('ping')), 'ms']);
for (const [name, size, runs] of [['1 KB', 1024, 500], ['1 MB', 1 << 20, 20], ['10 MB', 10 << 20, 5]]) {
  rows.push([name + ' reply, JSON value', await time(runs, () => q.invoke('json_reply', { size })), 'ms']);
  rows.push([name + ' reply, direct string', await time(runs, () => q.invoke('string_reply', { size })), 'ms']);
}
{
  const bytes = new Uint8Array(600000);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 2654435761) >>> 24;
  if (await q.invoke('bytes_arg', { png: bytes }) !== bytes.length) throw new Error('bytes lost');
  rows.push(['600 KB byte view argument', await time(10, () => q.invoke('bytes_arg', { png: bytes })), 'ms']);
}
const count = 20000;
let seen = 0;
let finish;
const all = new Promise((resolve) => (finish = resolve));
await q.listen('burst', () => { if (++seen === count) finish(); });
const e0 = performance.now();
await q.invoke('emit_burst', { count });
await all;
rows.push(['events to a page', count / ((performance.now() - e0) / 1000), 'per second']);
let pngBytes = 0;
const png = await time(5, async () => {
  const response = await fetch('app://localhost/bench/big.png');
  const bytes = await response.arrayBuffer();
  pngBytes = bytes.byteLength;
  if (response.headers.get('Content-Type') !== 'image/png' || bytes.byteLength < 9e6) throw new Error('bad fetch');
});
rows.push(['10 MB PNG fetched through app://', png, 'ms']);
rows.push(['app:// body rate', (pngBytes / 1e6) / (png / 1000), 'MB/s']);
return JSON.stringify(rows);
)JS";

}  // namespace

int main(int argc, char** argv) {
  Builder builder(make_gtk_backend(argc, argv));
  builder.invoke_handler(handle);
  AppConfig config;
  WindowOptions o;
  o.label = "bench";
  o.size = {640, 480};
  // The window label "bench" is the name later used for page_loaded and evaluate.
  config.windows.push_back(o);
  auto built = builder.build(config);
  if (!built.ok()) {
    std::fprintf(stderr, "bridge_bench: %s\n", built.error().c_str());
    return 1;
  }
  auto& app = gtk::GtkApp::of(**built);
  app.resources().put("bench/big.png", big_png(), "image/png");
  // A false return means the page never reported itself loaded, so there is nothing to measure.
  if (!app.pump_until([&] { return app.page_loaded("bench"); })) {
    std::fprintf(stderr, "bridge_bench: the page did not load\n");
    return 1;
  }
  std::optional<Result<Json>> result;
  app.evaluate("bench", kMeasure, [&](Result<Json> r) { result.emplace(std::move(r)); });
  // The wait allows up to ten minutes. Its return value is not needed because the next check looks
  // at result directly.
  app.pump_until([&] { return result.has_value(); }, std::chrono::minutes(10));
  // The script ends with JSON.stringify(rows), so any reply other than a string counts as failure.
  if (!result || !result->ok() || !(*result)->is_string()) {
    std::fprintf(stderr, "bridge_bench: measuring failed: %s\n",
                 result && !result->ok() ? result->error().c_str() : "no result");
    return 1;
  }
  // Each row is [name, value, unit], as built in kMeasure.
  auto rows = Json::parse((*result)->get<std::string>());
  std::printf("%-40s %14s  %s\n", "bridge (WebKitGTK)", "value", "unit");
  for (const auto& row : rows)
    std::printf("%-40s %14.3f  %s\n", row[0].get<std::string>().c_str(), row[1].get<double>(),
                row[2].get<std::string>().c_str());
  return 0;
}
