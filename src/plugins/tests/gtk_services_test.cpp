// The GTK services on a headless X display of the test's own: clipboard text
// that other programs can read, and file choosers that answer on response.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

#include "plugins/gtk/gtk_plugins.h"
#include "plugins/tests/support/session.h"
#include "plugins/tests/support/test_app.h"
// Xlib last: it defines the macro Status.
#include <gdk/gdkx.h>

namespace qv::plugins {
namespace {

using testing::call;
using testing::Child;

// One X server serves the whole suite and each test gets a fresh TestApp. No loop runs on its own,
// so every wait drives the default GLib main context by hand.
class GtkServices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // With -displayfd 1 the server writes the display number it picked to its standard output once
    // it is ready, so no fixed number can clash with another server.
    xvfb_ = new Child({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    auto display = xvfb_->read_line();
    // If no number arrives, ready_ stays false and each test fails in SetUp, instead of the suite
    // failing somewhere later.
    if (!display) return;
    ::setenv("DISPLAY", (":" + *display).c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);  // no daemons left behind
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // The environment above must be set before this call, because GTK reads it at start-up.
    // gtk_init_check returns false instead of exiting when the display cannot be opened.
    ready_ = gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  // Fails each test at once and names the cause when the display or GTK did not start.
  void SetUp() override { ASSERT_TRUE(ready_) << "no headless display"; }

  // Runs the loop until done() or the time limit.
  static bool pump(const std::function<bool()>& done, int timeout_ms = 5000) {
    // The deadline uses the steady clock, so a change of wall-clock time cannot stretch or cut the
    // wait. Each loop iteration does not block, so done() is polled continuously and checked one
    // last time after the deadline.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
  }

  // Finds the dialog a plugin call has just opened by polling the top-level windows until a
  // visible file chooser dialog appears. If none appears within the default five seconds, it
  // answers null.
  static GtkFileChooser* open_chooser() {
    GtkFileChooser* found = nullptr;
    pump([&] {
      GList* tops = gtk_window_list_toplevels();
      for (GList* it = tops; it; it = it->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
          found = GTK_FILE_CHOOSER(it->data);
      // Only the list is freed: the windows in it are not referenced for the caller.
      g_list_free(tops);
      return found != nullptr;
    });
    return found;
  }

  // The chooser gives a newly allocated string or null; null becomes an empty string, and g_free
  // accepts null.
  static std::string current_folder(GtkFileChooser* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string out = folder ? folder : "";
    g_free(folder);
    return out;
  }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite, so the server lives exactly as
  // long as the suite.
  static Child* xvfb_;
  static bool ready_;
  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
};
Child* GtkServices::xvfb_ = nullptr;
bool GtkServices::ready_ = false;

TEST_F(GtkServices, WrittenTextIsServedToOtherProgramsAndReadBack) {
  auto plugin = clipboard_manager();
  ASSERT_TRUE(call(*plugin, app_, "write_text", {{"text", "héllo https://i.example/x"}}).ok());

  Child xclip({"xclip", "-o", "-selection", "clipboard"});
  std::optional<std::string> out;
  int code = -1;
  // xclip asks us, so the loop must run while it waits.
  ASSERT_TRUE(pump([&] {
    // Between single loop iterations, each poll asks whether xclip has exited; -1 means it is
    // still running.
    code = xclip.wait(1);
    return code != -1;
  }));
  // The line is read only after xclip has exited, when all of its output has been written.
  out = xclip.read_line(1000);
  EXPECT_EQ(code, 0);
  // The accented letter must come back byte for byte, which checks the text is served as UTF-8.
  EXPECT_EQ(out, "héllo https://i.example/x");

  auto read = call(*plugin, app_, "read_text");
  // read_text answers later than the call returns, so the loop runs until the answer arrives.
  ASSERT_TRUE(pump([&] { return read.answer->answered; }));
  EXPECT_EQ(read.value(), "héllo https://i.example/x");
}

TEST_F(GtkServices, SaveDialogStartsAtTheDefaultPathAndCancelAnswersNull) {
  testing::TempDir dir;
  auto plugin = dialog();
  auto c = call(*plugin, app_, "save",
                {{"defaultPath", (dir.path() / "quorvane_20260101.png").string()},
                 {"filters", Json::array({{{"name", "PNG Image"}, {"extensions", {"png"}}}})}});
  GtkFileChooser* chooser = open_chooser();
  ASSERT_TRUE(chooser);
  EXPECT_FALSE(c.answer->answered);  // the loop keeps running while it is open
  gchar* name = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(name, "quorvane_20260101.png");
  g_free(name);
  // The folder may not be reported at once, so it is polled for up to two seconds instead of read
  // once.
  EXPECT_TRUE(pump([&] { return current_folder(chooser) == dir.path().string(); }, 2000))
      << current_folder(chooser);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  ASSERT_TRUE(filter);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "PNG Image");

  // Emitting the response as if Cancel were pressed ends the dialog; the plugin's answer only
  // arrives on a later loop iteration.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(pump([&] { return c.answer->answered; }));
  EXPECT_TRUE(c.ok());
  // Cancelling is a successful call whose value is null, not an error.
  EXPECT_TRUE(c.value().is_null());
}

TEST_F(GtkServices, OpenDialogAnswersTheChosenFiles) {
  testing::TempDir dir;
  for (const char* n : {"a.png", "b.PNG"}) g_file_set_contents((dir.path() / n).c_str(), "x", 1, nullptr);
  auto plugin = dialog();
  // Here defaultPath is a folder, so the chooser should open inside it rather than suggest a name.
  auto c = call(*plugin, app_, "open", {{"multiple", true}, {"defaultPath", dir.path().string()}});
  GtkFileChooser* chooser = open_chooser();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(gtk_file_chooser_get_select_multiple(chooser));
  ASSERT_TRUE(pump([&] { return current_folder(chooser) == dir.path().string(); }, 2000))
      << current_folder(chooser);
  // The folder's files load in the background; select once they are there.
  auto file = (dir.path() / "b.PNG").string();
  // The select call is repeated on every poll until the chooser reports that file as its chosen
  // one.
  ASSERT_TRUE(pump([&] {
    gtk_file_chooser_select_filename(chooser, file.c_str());
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    bool there = chosen && file == chosen;
    g_free(chosen);
    return there;
  }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(pump([&] { return c.answer->answered; }));
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_EQ(c.value(), Json::array({file}));  // a list, as asked for with `multiple`
}

TEST_F(GtkServices, DialogsAreModalToTheCallingWindow) {
  GtkWidget* main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(main);
  // The window labelled main carries the X id of a real GTK window, which gives the plugin a
  // parent for its dialog.
  app_->add_window("main")->handle = GDK_WINDOW_XID(gtk_widget_get_window(main));
  auto plugin = dialog();
  // The last argument names the calling window that the dialog must belong to.
  auto c = call(*plugin, app_, "open", {{"title", "Select images"}}, "main");
  GtkFileChooser* chooser = open_chooser();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(main));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Select images");
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_DELETE_EVENT);  // closed by the window manager
  ASSERT_TRUE(pump([&] { return c.answer->answered; }));
  // Closing a dialog without choosing anything also answers null.
  EXPECT_TRUE(c.value().is_null());
  gtk_widget_destroy(main);
}

// Drags a window by 250 x 200 pixels, starting 50 px inside it, and answers
// how far it went. Waits are polls, so a busy machine only makes it slower.
std::pair<int, int> drag_window(const std::function<void()>& start_drag, testing::TestApp& app) {
  // The window has no decorations, so a point 50 px inside its origin lands on its content and not
  // on a title bar.
  GtkWidget* pin = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(pin), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(pin), 200, 100);
  gtk_window_move(GTK_WINDOW(pin), 100, 100);
  bool mapped = false;  // by the X server (and the window manager), not just by GTK
  // The unary + turns the capture-less lambda into a plain function pointer, which G_CALLBACK
  // needs. Returning FALSE lets other handlers see the event as well.
  g_signal_connect(pin, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer seen) -> gboolean {
                     *static_cast<bool*>(seen) = true;
                     return FALSE;
                   }), &mapped);
  gtk_widget_show(pin);
  // The root origin is the top-left corner in screen coordinates, including any frame the window
  // manager adds.
  auto origin = [&] {
    int x = 0, y = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(pin), &x, &y);
    return std::pair{x, y};
  };
  auto until = [](const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
  };
  auto settled = [&] {  // the window manager has placed it: no change for 300 ms
    auto last = origin();
    auto since = std::chrono::steady_clock::now();
    // Each change of position restarts the 300 ms count. After five seconds without settling, the
    // function moves on anyway.
    until([&] {
      if (origin() != last) {
        last = origin();
        since = std::chrono::steady_clock::now();
      }
      return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(300);
    }, 5000);
  };
  until([&] { return mapped; }, 5000);
  settled();
  // The label is registered only once the window is placed, and it uses the same X window the
  // pointer will press on.
  app.add_window("pin-0")->handle = GDK_WINDOW_XID(gtk_widget_get_window(pin));
  // Each xdotool run must finish before the next step, and the loop keeps running meanwhile, so
  // the events it causes reach GTK.
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    Child c(args);
    until([&] { return c.wait(1) != -1; }, 10000);
  };
  auto before = origin();
  int x = before.first + 50, y = before.second + 50;
  bool pressed = false;
  g_signal_connect(pin, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer seen) -> gboolean {
                     *static_cast<bool*>(seen) = true;
                     return FALSE;
                   }), &pressed);
  // The window must ask for button presses, or the handler above would never see one.
  gtk_widget_add_events(pin, GDK_BUTTON_PRESS_MASK);
  xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
  // start_drag runs only after GTK has seen the press, so the drag begins with the button already
  // held on this window.
  until([&] { return pressed; }, 5000);
  start_drag();
  // Five moves of 50 x 40 px add up to 250 x 200. A 50 ms pause keeps the loop running between
  // moves.
  for (int step = 1; step <= 5; ++step) {
    xdotool({"mousemove", std::to_string(x + 50 * step), std::to_string(y + 40 * step)});
    until([] { return false; }, 50);
  }
  xdotool({"mouseup", "1"});
  // Waits for the exact target, but after five seconds it takes whatever position there is, so a
  // short drag shows in the returned numbers instead of hanging.
  until([&] { return origin() == std::pair{before.first + 250, before.second + 200}; }, 5000);
  auto after = origin();
  gtk_widget_destroy(pin);
  // The result is a difference of origins, so a full drag answers 250, 200 wherever the window
  // manager first placed the window.
  return {after.first - before.first, after.second - before.second};
}

TEST_F(GtkServices, StartDraggingMovesTheWindowWithThePointer) {
  auto plugin = window_ops();
  // The plugin call sits inside the callback, so it happens while the button is still held.
  auto moved = drag_window([&] { ASSERT_TRUE(call(*plugin, app_, "start_dragging", {}, "pin-0").ok()); },
                           *app_);
  EXPECT_EQ(moved, std::make_pair(250, 200));
}

TEST_F(GtkServices, ThemeFollowsThePagesAndNullRestoresTheSystemChoice) {
  auto plugin = window_ops();
  app_->add_window("main");
  auto dark = [] {
    gboolean on = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &on, nullptr);
    return on != FALSE;
  };
  // The system's own preference is saved before any change, so the null case can be compared with
  // it.
  bool system = dark();
  ASSERT_TRUE(call(*plugin, app_, "set_theme", {{"theme", "dark"}}).ok());
  EXPECT_TRUE(dark());
  ASSERT_TRUE(call(*plugin, app_, "set_theme", {{"theme", "light"}}).ok());
  EXPECT_FALSE(dark());
  // A null theme removes the override instead of choosing light or dark.
  ASSERT_TRUE(call(*plugin, app_, "set_theme", {{"theme", nullptr}}).ok());
  EXPECT_EQ(dark(), system);
}

}  // namespace
}  // namespace qv::plugins
