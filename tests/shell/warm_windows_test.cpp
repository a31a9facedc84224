// Windows taken from loaded spares in the real web view: a window of the kind
// starts with its page already running, named and placed as asked; a spare is
// nobody's window until taken (no label, no events, no requests, never on
// screen), and spares are made again, as many as windows of the kind were
// open at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/builder.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/gtk_window.h"

namespace qv::shell {
namespace {

using namespace std::chrono_literals;

// The spare kind: a URL and window traits, with the label left to the caller. keep_windows_warm
// and ready_spares get it with an empty label. Changing the URL, or making it visible, makes a
// kind that gets no spare.
WindowOptions hidden_kind(const std::string& label) {
  WindowOptions o;
  o.label = label;
  o.url = "index.html?spare-kind";
  o.visible = false;
  o.decorations = false;
  o.always_on_top = true;
  o.skip_taskbar = true;
  return o;
}

// The same kind with a title, position and size added; these are what a taken spare must adopt.
WindowOptions placed(const std::string& label, double x, double y, double w, double h) {
  WindowOptions o = hidden_kind(label);
  o.title = "title of " + label;
  o.position = LogicalPosition{x, y};
  o.size = {w, h};
  return o;
}

class WarmWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_ = std::make_unique<Builder>(make_gtk_backend());
    // Records the label of every window event. If a spare reported events, an empty label would
    // show up in this list.
    builder_->on_window_event([this](App&, const std::string& label, const WindowEvent&) { event_labels_.push_back(label); });
    AppConfig config;
    WindowOptions main;
    main.label = "main";
    main.size = {320, 240};
    config.windows.push_back(main);
    auto built = builder_->build(config);
    ASSERT_TRUE(built.ok()) << built.error();
    app_ = *built;
    gtk_ = &gtk::GtkApp::of(*app_);
    // Waits for the main page, so each test starts with the app fully loaded.
    ASSERT_TRUE(gtk_->pump_until([&] { return gtk_->page_loaded("main"); }));
  }

  bool spares_ready(size_t n, std::chrono::milliseconds guard = 30s) {
    // The guard is long because each spare loads a real page in the web view.
    return gtk_->pump_until([&] { return gtk_->ready_spares(hidden_kind("")) >= n; }, guard);
  }

  Json eval(const std::string& label, const std::string& body) {
    std::optional<Result<Json>> out;
    // The body runs inside an async function, and its result is stringified, so any value comes
    // back as a JSON string. A failed evaluation, or a result that is not a string, returns null.
    gtk_->evaluate(label, "return JSON.stringify(await (async () => { " + body + " })());",
                   [&](Result<Json> r) { out.emplace(std::move(r)); });
    gtk_->pump_until([&] { return out.has_value(); });
    if (!out || !out->ok() || !(*out)->is_string()) return nullptr;
    return Json::parse((*out)->get<std::string>());
  }

  std::shared_ptr<gtk::GtkShellWindow> window(const std::string& label) {
    // The cast gives access to spare() and options(). Every window in this app comes from the GTK
    // backend.
    return std::static_pointer_cast<gtk::GtkShellWindow>(app_->get_window(label));
  }

  std::unique_ptr<Builder> builder_;
  std::vector<std::string> event_labels_;
  AppPtr app_;
  gtk::GtkApp* gtk_ = nullptr;
};

TEST_F(WarmWindows, AWindowOfTheKindIsALoadedSpareNamedAndPlacedAsAskedAndASpareIsMadeAgain) {
  // Spares are kept only for hidden_kind, which the windows "first", "a" and "b" below match.
  gtk_->keep_windows_warm(hidden_kind(""), 0ms);
  ASSERT_TRUE(spares_ready(1));
  EXPECT_EQ(app_->window_labels(), std::vector<std::string>{"main"}) << "a spare is no window of the application's";
  EXPECT_TRUE(std::all_of(event_labels_.begin(), event_labels_.end(), [](const auto& l) { return !l.empty(); }))
      << "a spare reported window events";

  auto made = app_->create_window(placed("first", 40, 50, 300, 200));
  ASSERT_TRUE(made.ok()) << made.error();
  // page_loaded is already true right after create_window, so the page did not load again: the
  // spare was taken, and the ready count drops to 0.
  EXPECT_TRUE(gtk_->page_loaded("first")) << "the window did not start from the loaded spare";
  EXPECT_EQ(gtk_->ready_spares(hidden_kind("")), 0u);
  auto w = window("first");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->spare());
  EXPECT_EQ(w->options().title, "title of first");
  EXPECT_EQ(w->options().url, "index.html?spare-kind");
  EXPECT_EQ(eval("first", "return window.__QUORVANE__.label;"), "first");
  // Taken, its page speaks for the window: a request reaches the router.
  Json refused = eval("first", "try { await window.__QUORVANE__.invoke('no-such-command'); return 'answered'; }"
                               " catch (e) { return String(e.message || e); }");
  // A rejection containing "not in use" would mean the page still acted as a spare. Any other
  // refusal shows the request reached the router.
  ASSERT_TRUE(refused.is_string());
  EXPECT_EQ(refused.get<std::string>().find("not in use"), std::string::npos) << refused;
  EXPECT_EQ(*w->is_visible(), false) << "a taken window stays hidden until shown";

  // The title, position and size must take effect once the window is shown. The test polls for up
  // to 10s until both size and position match.
  ASSERT_TRUE(w->show().ok());
  ASSERT_TRUE(gtk_->pump_until([&] {
    auto size = w->inner_size();
    auto at = w->outer_position();
    return size.ok() && at.ok() && size->width == 300 && size->height == 200 && at->x == 40 && at->y == 50;
  }, 10s)) << "the window did not take its place and size";
  EXPECT_NE(std::find(event_labels_.begin(), event_labels_.end(), "first"), event_labels_.end())
      << "the taken window's place is reported under its label";

  // Taking a spare leads to a new one being made.
  ASSERT_TRUE(spares_ready(1)) << "no spare was made again after one was taken";
}

TEST_F(WarmWindows, OtherKindsAreBuiltFreshAndAsManySparesAreKeptAsWindowsOfTheKindWereOpen) {
  gtk_->keep_windows_warm(hidden_kind(""), 0ms);
  ASSERT_TRUE(spares_ready(1));

  WindowOptions other = placed("other", 0, 0, 200, 100);
  other.url = "index.html?another-kind";
  ASSERT_TRUE(app_->create_window(other).ok());
  // A different URL makes another kind: the window is built fresh, its page is not loaded yet, and
  // the spare stays ready.
  EXPECT_FALSE(gtk_->page_loaded("other")) << "a window of another kind was given the spare";
  EXPECT_EQ(gtk_->ready_spares(hidden_kind("")), 1u);

  // Two of the kind at once: one is the spare, one is built; two come back.
  ASSERT_TRUE(app_->create_window(placed("a", 0, 0, 200, 100)).ok());
  ASSERT_TRUE(app_->create_window(placed("b", 200, 0, 200, 100)).ok());
  // "a" takes the one spare and "b" is built fresh. Since two of the kind were open at once, two
  // spares are made again.
  EXPECT_TRUE(gtk_->page_loaded("a"));
  EXPECT_FALSE(gtk_->page_loaded("b"));
  ASSERT_TRUE(spares_ready(2)) << "fewer spares than windows of the kind that were open at once";
  ASSERT_TRUE(app_->get_window("a")->destroy().ok());
  ASSERT_TRUE(app_->get_window("b")->destroy().ok());
  EXPECT_EQ(app_->window_labels(), (std::vector<std::string>{"main", "other"}));

  // A taken label is refused as before, and a visible kind is never kept.
  EXPECT_FALSE(app_->create_window(placed("other", 0, 0, 10, 10)).ok());
  WindowOptions shown = hidden_kind("");
  shown.visible = true;
  gtk_->keep_windows_warm(shown, 0ms);
  // Pumps for 1.5s with a test that never holds, giving a spare time to appear. The ready count
  // for the visible kind must still be 0.
  gtk_->pump_until([] { return false; }, 1500ms);
  EXPECT_EQ(gtk_->ready_spares(shown), 0u);
  EXPECT_EQ(gtk_->ready_spares(hidden_kind("")), 2u);
}

}  // namespace
}  // namespace qv::shell
