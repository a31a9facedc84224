// The app scheme as the real web view sees it: headers of embedded pages and
// stored resources, and the asset-protocol scope.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/builder.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"

namespace qv::shell {
namespace {

class GtkScheme : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_ = std::make_unique<Builder>(make_gtk_backend());
    AppConfig config;
    WindowOptions o;
    o.label = "main";
    o.size = {320, 240};
    config.windows.push_back(o);
    auto built = builder_->build(config);
    ASSERT_TRUE(built.ok()) << built.error();
    app_ = *built;
    gtk_ = &gtk::GtkApp::of(*app_);
    ASSERT_TRUE(gtk_->pump_until([&] { return gtk_->page_loaded("main"); }));
  }

  // fetch(url) in the page: {status, type, csp, size, text}.
  Json fetch(const std::string& url) {
    std::optional<Result<Json>> out;
    gtk_->evaluate("main",
                   "const r = await fetch(" + Json(url).dump() + ");"
                   "const b = await r.arrayBuffer();"
                   "return JSON.stringify({status: r.status, type: r.headers.get('Content-Type'),"
                   " csp: r.headers.get('Content-Security-Policy'), size: b.byteLength,"
                   " text: new TextDecoder().decode(b.slice(0, 64))});",
                   [&](Result<Json> r) { out.emplace(std::move(r)); });
    gtk_->pump_until([&] { return out.has_value(); });
    if (!out || !out->ok() || !(*out)->is_string()) return Json{{"status", -1}};
    return Json::parse((*out)->get<std::string>());
  }

  std::filesystem::path temp_dir(const char* name) {
    auto dir = std::filesystem::path(std::getenv("HOME")) / name;
    std::filesystem::create_directories(dir);
    return dir;
  }

  std::unique_ptr<Builder> builder_;
  AppPtr app_;
  gtk::GtkApp* gtk_ = nullptr;
};

TEST_F(GtkScheme, PagesAndResourcesCarryTheirTypeAndThePolicy) {
  auto index = fetch("app://localhost/index.html");
  EXPECT_EQ(index["status"], 200);
  EXPECT_EQ(index["type"], "text/html; charset=utf-8");
  EXPECT_NE(index["csp"].get<std::string>().find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
  EXPECT_EQ(fetch("app://localhost/")["type"], "text/html; charset=utf-8");
  EXPECT_EQ(fetch("app://localhost/missing.js")["status"], 404);

  app_->resources().put("captures/one.png", std::make_shared<std::vector<uint8_t>>(3000, 7), "image/png");
  auto png = fetch("app://localhost/captures/one.png");
  EXPECT_EQ(png["status"], 200);
  EXPECT_EQ(png["type"], "image/png");
  EXPECT_EQ(png["size"], 3000);
  app_->resources().remove("captures/one.png");
  EXPECT_EQ(fetch("app://localhost/captures/one.png")["status"], 404);
}

TEST_F(GtkScheme, AssetUrlsReadOnlyFilesInsideTheScope) {
  auto scope = temp_dir("scope");
  auto outside = temp_dir("outside");
  std::ofstream(scope / "scroll result.png") << "inside";
  std::ofstream(outside / "secret.txt") << "secret";
  std::filesystem::create_symlink(outside / "secret.txt", scope / "link.txt");
  std::filesystem::create_directories(scope / "sub");
  app_->allow_asset_dir(scope);

  auto url = [](const std::filesystem::path& p) {
    char* escaped = g_uri_escape_string(p.c_str(), nullptr, FALSE);
    std::string u = std::string("app://localhost/asset/") + escaped;
    g_free(escaped);
    return u;
  };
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
  for (const auto& p : refused) EXPECT_EQ(fetch(url(p))["status"], 404) << p;
  EXPECT_EQ(fetch("app://localhost/asset/relative.png")["status"], 404);
}

}  // namespace
}  // namespace qv::shell
