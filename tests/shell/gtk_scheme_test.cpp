// The app scheme as the real web view sees it: headers of embedded pages and
// stored resources, the asset-protocol scope, and what pages get of the
// bridge (never in an asset document; frames while hidden only on demand).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "assets/assets.h"
#include "shell/builder.h"
#include "shell/chosen_files.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/gtk_window.h"

namespace qv::shell {
namespace {

// Each test builds the real GTK app with one visible 320×240 window labelled "main" and waits for
// its page to load. Trace events are collected by name only.
class GtkScheme : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_ = std::make_unique<Builder>(make_gtk_backend());
    builder_->on_trace([this](const std::string& event, const std::string&) { traces_.push_back(event); });
    AppConfig config;
    WindowOptions o;
    o.label = "main";
    o.size = {320, 240};
    config.windows.push_back(o);
    auto built = builder_->build(config);
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_TRUE(built.ok()) << built.error();
    app_ = *built;
    gtk_ = &gtk::GtkApp::of(*app_);
    ASSERT_TRUE(gtk_->pump_until([&] { return gtk_->page_loaded("main"); }));
  }

  // Runs an async function body in a page; its result crosses as JSON text.
  Json eval(const std::string& label, const std::string& body) {
    std::optional<Result<Json>> out;
    // evaluate calls back on the loop, so the loop is pumped until the optional is filled.
    gtk_->evaluate(label, "return JSON.stringify(await (async () => { " + body + " })());",
                   [&](Result<Json> r) { out.emplace(std::move(r)); });
    gtk_->pump_until([&] { return out.has_value(); });
    // Any failure gives {"failed": error} instead of throwing, and the tests' lookups then find
    // their keys missing. A string answer is parsed with exceptions on.
    if (!out || !out->ok() || !(*out)->is_string()) return Json{{"failed", out && !out->ok() ? out->error() : ""}};
    return Json::parse((*out)->get<std::string>());
  }

  // fetch(url) in the page: {status, type, csp, size, text}; status -1 when it failed.
  Json fetch(const std::string& url) {
    Json r = eval("main", "try { const r = await fetch(" + Json(url).dump() + ");"
                          "const b = await r.arrayBuffer();"
                          "return {status: r.status, type: r.headers.get('Content-Type'),"
                          " csp: r.headers.get('Content-Security-Policy'), size: b.byteLength,"
                          " text: new TextDecoder().decode(b.slice(0, 64))}; } catch (e) { return {status: -1}; }");
    // An eval that failed has no "status", and it reads as -1, just as a fetch that throws in the
    // page.
    return r.contains("status") ? r : Json{{"status", -1}};
  }

  static std::string asset_url(const std::filesystem::path& p) {
    // With no reserved characters allowed, '/' is escaped as well as spaces. "/h/scope/a b.png"
    // becomes "%2Fh%2Fscope%2Fa%20b.png", one path segment after "asset/".
    char* escaped = g_uri_escape_string(p.c_str(), nullptr, FALSE);
    std::string u = std::string("app://localhost/asset/") + escaped;
    g_free(escaped);
    return u;
  }

  std::filesystem::path temp_dir(const char* name) {
    // Folders go under HOME and are not removed afterwards, and create_directories accepts one
    // that already exists.
    auto dir = std::filesystem::path(std::getenv("HOME")) / name;
    std::filesystem::create_directories(dir);
    return dir;
  }

  std::unique_ptr<Builder> builder_;
  std::vector<std::string> traces_;
  AppPtr app_;
  gtk::GtkApp* gtk_ = nullptr;
};

// Embedded pages and stored resources carry their content type, and the page carries its policy. A
// resource added at run time is served until it is removed, then gives 404.
TEST_F(GtkScheme, PagesAndResourcesCarryTheirTypeAndThePolicy) {
  auto index = fetch("app://localhost/index.html");
  EXPECT_EQ(index["status"], 200);
  EXPECT_EQ(index["type"], "text/html; charset=utf-8");
  EXPECT_NE(index["csp"].get<std::string>().find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
  // The bare root is served as the HTML page too.
  EXPECT_EQ(fetch("app://localhost/")["type"], "text/html; charset=utf-8");
  EXPECT_EQ(fetch("app://localhost/missing.js")["status"], 404);

  // 3000 bytes, each 7, so the size check shows the whole body arrived.
  app_->resources().put("captures/one.png", std::make_shared<std::vector<uint8_t>>(3000, 7), "image/png");
  auto png = fetch("app://localhost/captures/one.png");
  EXPECT_EQ(png["status"], 200);
  EXPECT_EQ(png["type"], "image/png");
  EXPECT_EQ(png["size"], 3000);
  app_->resources().remove("captures/one.png");
  EXPECT_EQ(fetch("app://localhost/captures/one.png")["status"], 404);
}

// The recognition and QR worker files must come as exactly their embedded bytes, with their type
// and no Content-Encoding header.
TEST_F(GtkScheme, TheRecognitionEngineIsServedAsPlainBytesOfItsType) {
  // Tesseract streams its cores as scripts and inflates the language data
  // itself: a Content-Encoding would make the engine inflate it twice.
  const std::pair<const char*, const char*> files[] = {
      {"tess/worker.min.js", "text/javascript; charset=utf-8"},
      {"tess/tesseract-core-lstm.wasm.js", "text/javascript; charset=utf-8"},
      {"tess/tesseract-core-simd-lstm.wasm.js", "text/javascript; charset=utf-8"},
      {"tess/tesseract-core-relaxedsimd-lstm.wasm.js", "text/javascript; charset=utf-8"},
      {"tess/lang/eng.traineddata.gz", "application/gzip"},
      {"qr/qr-scanner-worker.js", "text/javascript; charset=utf-8"},
  };
  for (const auto& [path, type] : files) {
    auto embedded = assets::find(path);
    ASSERT_TRUE(embedded) << path << " is not embedded";
    Json r = eval("main", std::string("const r = await fetch('app://localhost/") + path + "');"
                  "const b = new Uint8Array(await r.arrayBuffer());"
                  "return {status: r.status, type: r.headers.get('Content-Type'),"
                  " encoding: r.headers.get('Content-Encoding'), size: b.byteLength, head: [b[0], b[1]]};");
    EXPECT_EQ(r["status"], 200) << path;
    EXPECT_EQ(r["type"], type) << path;
    EXPECT_TRUE(r["encoding"].is_null()) << path;
    // Equal sizes show the bytes were neither inflated nor compressed again on the way.
    EXPECT_EQ(r["size"], embedded->bytes.size()) << path;
  }
  Json gz = eval("main", "const b = new Uint8Array(await (await fetch('/tess/lang/eng.traineddata.gz')).arrayBuffer());"
                         "return [b[0], b[1]];");
  EXPECT_EQ(gz, Json::array({0x1f, 0x8b})) << "the language data arrives still compressed";
}

// Only regular files whose resolved path lies inside an allowed folder are served.
TEST_F(GtkScheme, AssetUrlsReadOnlyFilesInsideTheScope) {
  auto scope = temp_dir("scope");
  auto outside = temp_dir("outside");
  std::ofstream(scope / "scroll result.png") << "inside";
  std::ofstream(outside / "secret.txt") << "secret";
  // A link inside the scope whose target lies outside it.
  std::filesystem::create_symlink(outside / "secret.txt", scope / "link.txt");
  std::filesystem::create_directories(scope / "sub");
  app_->allow_asset_dir(scope);

  auto url = asset_url;
  auto inside = fetch(url(scope / "scroll result.png"));
  EXPECT_EQ(inside["status"], 200);
  EXPECT_EQ(inside["text"], "inside");
  EXPECT_EQ(inside["type"], "image/png");

  const std::filesystem::path refused[] = {
      outside / "secret.txt",           // outside the scope
      scope / "link.txt",               // a link leading out of it
      scope / ".." / "outside" / "secret.txt",
      scope / "sub",                    // not a file
      scope / "missing.png",
  };
  // Each refusal looks alike to the page: a plain 404.
  for (const auto& p : refused) EXPECT_EQ(fetch(url(p))["status"], 404) << p;
  // A path after "asset/" that does not start with '/' is not absolute and is refused.
  EXPECT_EQ(fetch("app://localhost/asset/relative.png")["status"], 404);
}

// Admitting a chosen file admits the one path it resolves to at that moment, never its folder.
TEST_F(GtkScheme, AChosenFileIsReadableButNotItsFolder) {
  auto folder = temp_dir("chosen");
  std::ofstream(folder / "picked.png") << "picked";
  std::ofstream(folder / "sibling.png") << "sibling";
  std::filesystem::create_symlink(folder / "sibling.png", folder / "alias.png");
  chosen_files().allow(folder / "picked.png");
  chosen_files().allow(folder / "alias.png");  // admitted as what it resolves to now
  chosen_files().allow(folder);                // a folder is never admitted this way

  EXPECT_EQ(fetch(asset_url(folder / "picked.png"))["text"], "picked");
  // sibling.png is readable only because alias.png was admitted, and it resolved to this file
  // then.
  EXPECT_EQ(fetch(asset_url(folder / "sibling.png"))["text"], "sibling");
  std::filesystem::remove(folder / "alias.png");
  std::ofstream(folder / "other.png") << "other";
  std::filesystem::create_symlink(folder / "other.png", folder / "alias.png");
  // Pointing the link at another file later does not carry the admission along: the new target and
  // the link both give 404.
  EXPECT_EQ(fetch(asset_url(folder / "alias.png"))["status"], 404);
  EXPECT_EQ(fetch(asset_url(folder / "other.png"))["status"], 404);
}

// asset_url turns '%' into "%25", so "a%41.png" arrives as "a%2541.png". One decoding gives back
// "a%41.png"; a second would give "aA.png" and serve "letter".
TEST_F(GtkScheme, AssetPathsAreDecodedOnce) {
  auto scope = temp_dir("once");
  std::ofstream(scope / "a%41.png") << "percent";
  std::ofstream(scope / "aA.png") << "letter";
  app_->allow_asset_dir(scope);
  EXPECT_EQ(fetch(asset_url(scope / "a%41.png"))["text"], "percent");
  EXPECT_EQ(fetch(asset_url(scope / "aA.png"))["text"], "letter");
}

TEST_F(GtkScheme, AFileTruncatedWhileItIsServedEndsTheBodyNotTheProcess) {
  // A mapped file would raise SIGBUS on the pages past the new end.
  auto scope = temp_dir("shrinking");
  auto file = scope / "big.png";
  std::ofstream(file).close();
  // A 256 MiB file of zeros, created by resizing rather than writing.
  std::filesystem::resize_file(file, std::uintmax_t(256) << 20);
  app_->allow_asset_dir(scope);
  struct Shrink {
    std::string path;
    bool done = false;
  } shrink{file.string()};
  // The timer runs on the same GLib loop that fetch pumps, so the file is truncated to 0 bytes
  // about 20 ms into the serving.
  guint truncate = g_timeout_add(
      20, +[](gpointer data) -> gboolean {
        auto* s = static_cast<Shrink*>(data);
        (void)::truncate(s->path.c_str(), 0);
        s->done = true;
        return G_SOURCE_REMOVE;
      },
      &shrink);
  auto r = fetch(asset_url(file));
  // If the fetch ended before the timer fired, the source is removed so it cannot fire later with
  // a pointer to the dead local. The next check then fails.
  if (!shrink.done) g_source_remove(truncate);
  EXPECT_TRUE(shrink.done);
  // The fetch fails or comes back short, whichever the engine makes of it.
  EXPECT_LT(r.value("size", int64_t(-1)), int64_t(256) << 20) << r;
  // The app must still serve afterwards.
  EXPECT_EQ(fetch("app://localhost/index.html")["status"], 200);
}

// A document loaded from the asset scope gets no bridge object. A direct post to the invoke
// message handler is rejected with the fixed text.
TEST_F(GtkScheme, AnAssetDocumentGetsNoBridgeAndCannotReachTheCore) {
  auto scope = temp_dir("documents");
  std::ofstream(scope / "page.html") << "<!doctype html><title>x</title><p>data</p>";
  app_->allow_asset_dir(scope);
  WindowOptions o;
  o.label = "doc";
  o.url = asset_url(scope / "page.html");
  ASSERT_TRUE(app_->create_window(o).ok());
  ASSERT_TRUE(gtk_->pump_until([&] { return gtk_->page_loaded("doc"); }));
  Json r = eval("doc", "const bridge = typeof window.__QUORVANE__;"
                       "try { await window.webkit.messageHandlers.invoke.postMessage({cmd: 'x', args: '{}'});"
                       "  return {bridge, answer: 'accepted'}; }"
                       "catch (e) { return {bridge, answer: String((e && e.message) || e)}; }");
  EXPECT_EQ(r["bridge"], "undefined") << r;
  EXPECT_EQ(r["answer"], "Requests are accepted only from the application's pages") << r;
}

// A hidden window runs the two frames its ready check waits for. A running animation loop is held
// to a few frames.
TEST_F(GtkScheme, AHiddenPageGetsFramesItWaitsForButNoEndlessLoop) {
  WindowOptions o;
  o.label = "tray";
  o.visible = false;
  ASSERT_TRUE(app_->create_window(o).ok());
  ASSERT_TRUE(gtk_->pump_until([&] { return gtk_->page_loaded("tray"); }));
  // The ready signal of the main page: two nested frames while hidden.
  EXPECT_EQ(eval("tray", "return await new Promise((done) => { setTimeout(() => done(false), 5000);"
                         "requestAnimationFrame(() => requestAnimationFrame(() => done(true))); });"),
            true);
  // An animation loop gets a few frames, then waits until the window shows.
  Json frames = eval("tray", "let n = 0; const loop = () => { ++n; requestAnimationFrame(loop); };"
                             "requestAnimationFrame(loop);"
                             "await new Promise((done) => setTimeout(done, 1000)); return n;");
  EXPECT_GE(frames.get<int>(), 1);
  EXPECT_LE(frames.get<int>(), 3);
}

TEST_F(GtkScheme, ACrashingPageIsReloadedAFewTimesThenLeftWithATraceLine) {
  auto window = std::static_pointer_cast<gtk::GtkShellWindow>(app_->get_window("main"));
  ASSERT_NE(window, nullptr);
  // The first three crashes are each followed by a reload that answers, with no trace line.
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE(crash);
    webkit_web_view_terminate_web_process(window->view());
    EXPECT_EQ(eval("main", "return 1;"), 1);  // reloaded and answering
    EXPECT_TRUE(traces_.empty());
  }
  // The fourth crash is not reloaded. It leaves exactly one "page-crash-loop" trace within 5
  // seconds.
  webkit_web_view_terminate_web_process(window->view());
  EXPECT_TRUE(gtk_->pump_until([&] { return !traces_.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(traces_, std::vector<std::string>{"page-crash-loop"});
}

}  // namespace
}  // namespace qv::shell
