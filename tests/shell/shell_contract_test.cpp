// One suite, two backends: the in-process fake and the real GTK/WebKitGTK
// shell (under a headless display). Both must behave the same way here.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/builder.h"
#include "shell_driver.h"

namespace qv::shell {
namespace {

using testing::make_driver;
using testing::ShellDriver;

// A plugin that answers "plugin:echo|ping" with the command, args and caller.
class EchoPlugin final : public Plugin {
 public:
  // The router looks up this name for commands of the form "plugin:echo|<command>". The cases in
  // UnknownNamesAndPluginRequests show that an unknown plugin name, or a missing "|<command>"
  // part, gives the same "not found" reply as an unknown plain command.
  std::string name() const override { return "echo"; }
  // Returning false for anything but "ping" lets the router reply "Command plugin:echo|nope not
  // found". Resolving with the command, args and window label lets a test check that all three
  // reached the plugin unchanged.
  bool handle(const std::string& command, Request& request) override {
    if (command != "ping") return false;
    request.responder.resolve(Json{{"command", command}, {"args", request.args}, {"label", request.window_label}});
    return true;
  }
};

// Every window in the suite gets a title equal to its label and a 320x240 size. Tests pass
// visible=false to check that a hidden window still loads and answers.
WindowOptions window_options(const std::string& label, bool visible = true) {
  WindowOptions o;
  o.label = label;
  o.title = label;
  o.size = {320, 240};
  o.visible = visible;
  return o;
}

class ShellContract : public ::testing::Test {
 protected:
  // Each test gets a new driver, so no backend, window or recorded event carries over from one
  // test to the next.
  void SetUp() override { driver_ = make_driver(); }

  // Builds an application with windows "a" and "b" and the handlers below.
  void build(std::vector<std::string> labels = {"a", "b"}) {
    // builder_ is kept as a member because the exit tests call builder_->run on it after build has
    // returned.
    builder_ = std::make_unique<Builder>(driver_->backend());
    builder_->plugin(std::make_unique<EchoPlugin>());
    // The close is prevented before the event is recorded, so the window stays open when
    // prevent_close_ is set. window_events_ is locked because tests poll it from the pumping
    // thread through has_window_event.
    builder_->on_window_event([this](App&, const std::string& label, const WindowEvent& e) {
      if (e.kind == WindowEvent::Kind::CloseRequested && prevent_close_) e.prevent_close();
      std::lock_guard lock(mutex_);
      window_events_.emplace_back(label, e.kind);
    });
    // Every request goes to handle first; when it returns false, the router replies "Command
    // <name> not found".
    builder_->invoke_handler([this](Request& request) { return handle(request); });
    AppConfig config;
    for (const auto& l : labels) config.windows.push_back(window_options(l));
    auto built = builder_->build(config);
    // A failed ASSERT here only leaves build, which returns early and leaves app_ empty.
    ASSERT_TRUE(built.ok()) << built.error();
    app_ = *built;
    // attach comes after build because the driver acts as the pages of the built app. Waiting for
    // page_ready on every label means the tests' invoke and listen calls reach a page whose bridge
    // is usable.
    driver_->attach(app_);
    for (const auto& l : labels) ASSERT_TRUE(driver_->page_ready(l)) << l;
  }

  // Returns true for each command it owns, even when the reply comes later ("later"). In that case
  // the responder is copied into a task that resolves it afterwards.
  bool handle(Request& request) {
    if (request.command == "whoami") {
      request.responder.resolve(Json{{"label", request.window_label}, {"args", request.args}});
    } else if (request.command == "text") {
      // The text holds quotes, escaped bytes and a newline.
      // RepliesCarryValuesStringsAndErrorValues expects all of it back byte for byte.
      request.responder.resolve_string("plain \"text\" \xc3\xa9\n");
    } else if (request.command == "fail_text") {
      request.responder.reject(Json("it failed"));
    } else if (request.command == "fail_coded") {
      // A structured error value: the test expects the page to receive this same object as the
      // rejection value.
      request.responder.reject(Json{{"code", "staleRequest"}, {"requestId", "x"}});
    } else if (request.command == "later") {
      // Answers from a worker of the async runtime, after the handler returned.
      request.app->runtime().spawn([responder = request.responder, label = request.window_label] {
        responder.resolve(Json{{"from", "task"}, {"label", label}});
      });
    } else if (request.command == "twice") {
      // Only the first resolve reaches the page: InvokeIsRoutedWithTheCallersLabel expects 1, and
      // the second resolve has no effect on the reply.
      request.responder.resolve(1);
      request.responder.resolve(2);
    } else {
      // Unknown names fall through to the router's "not found" reply, which
      // UnknownNamesAndPluginRequests checks word for word.
      return false;
    }
    return true;
  }

  // Locks because the window-event handler may append from another thread while a test polls
  // inside pump_until.
  bool has_window_event(const std::string& label, WindowEvent::Kind kind) {
    std::lock_guard lock(mutex_);
    for (const auto& [l, k] : window_events_)
      if (l == label && k == kind) return true;
    return false;
  }

  std::unique_ptr<ShellDriver> driver_;
  std::unique_ptr<Builder> builder_;
  AppPtr app_;
  // mutex_ guards window_events_, which both the event handler and has_window_event touch.
  std::mutex mutex_;
  std::vector<std::pair<std::string, WindowEvent::Kind>> window_events_;
  // A test sets this before calling close(). The window-event handler reads it when a
  // CloseRequested event arrives.
  bool prevent_close_ = false;
};

TEST_F(ShellContract, WindowsAreFoundByLabelAndALabelIsFreeOnceDestroyed) {
  build();
  auto a = app_->get_window("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->label(), "a");
  EXPECT_EQ(app_->get_window("nope"), nullptr);
  auto labels = app_->window_labels();
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "b"}));

  // While "a" is alive, a second window with that label is refused with "already exists". The two
  // calls after it show that an empty label, or one with a space, is refused too.
  auto dup = app_->create_window(window_options("a"));
  ASSERT_FALSE(dup.ok());
  EXPECT_NE(dup.error().find("already exists"), std::string::npos);
  EXPECT_FALSE(app_->create_window(window_options("")).ok());
  EXPECT_FALSE(app_->create_window(window_options("has space")).ok());

  // A live window has a native handle; the same pointer reports none after destroy.
  EXPECT_TRUE(a->native_handle().has_value());
  auto scale = a->scale_factor();
  ASSERT_TRUE(scale.ok());
  EXPECT_GT(*scale, 0);

  // After destroy the old shared pointer still exists, but show and is_visible fail on it, and the
  // label "a" can be used again.
  ASSERT_TRUE(a->destroy().ok());
  EXPECT_EQ(app_->get_window("a"), nullptr);
  EXPECT_TRUE(has_window_event("a", WindowEvent::Kind::Destroyed));
  EXPECT_FALSE(a->show().ok());
  EXPECT_FALSE(a->is_visible().ok());
  EXPECT_FALSE(a->native_handle().has_value());
  auto again = app_->create_window(window_options("a"));
  EXPECT_TRUE(again.ok());
}

TEST_F(ShellContract, ShowHideMinimizeAndFocus) {
  build({"a"});
  auto hidden = app_->create_window(window_options("hidden", /*visible=*/false));
  ASSERT_TRUE(hidden.ok());
  auto w = *hidden;
  EXPECT_FALSE(*w->is_visible());
  ASSERT_TRUE(w->show().ok());
  EXPECT_TRUE(*w->is_visible());
  ASSERT_TRUE(w->set_focus().ok());
  ASSERT_TRUE(w->minimize().ok());
  // Minimizing may only show after events are pumped, so the test polls. value_or(false), and
  // value_or(true) for unminimize, counts a failed query as "not there yet".
  EXPECT_TRUE(driver_->pump_until([&] { return w->is_minimized().value_or(false); }));
  ASSERT_TRUE(w->unminimize().ok());
  EXPECT_TRUE(driver_->pump_until([&] { return !w->is_minimized().value_or(true); }));
  ASSERT_TRUE(w->hide().ok());
  EXPECT_FALSE(*w->is_visible());
  ASSERT_TRUE(w->set_title("renamed").ok());
}

TEST_F(ShellContract, AHiddenWindowsPageRunsAndAnswers) {
  // The main page boots hidden and reports ready after two animation frames.
  build({"a"});
  auto hidden = app_->create_window(window_options("hidden", /*visible=*/false));
  ASSERT_TRUE(hidden.ok());
  // A hidden page must still load, run two animation frames in a row and answer requests, all
  // while the window stays invisible.
  ASSERT_TRUE(driver_->page_ready("hidden"));
  EXPECT_TRUE(driver_->frames_run("hidden"));
  EXPECT_EQ(driver_->invoke("hidden", "whoami", Json::object()).value["label"], "hidden");
  EXPECT_FALSE(*(*hidden)->is_visible());
}

TEST_F(ShellContract, ACloseRequestCanBePreventedOtherwiseTheWindowIsDestroyed) {
  build();
  auto a = app_->get_window("a");
  prevent_close_ = true;
  // close() only asks: the handler prevents it, so the window is still found and no Destroyed
  // event is recorded.
  ASSERT_TRUE(a->close().ok());
  EXPECT_TRUE(driver_->pump_until([&] { return has_window_event("a", WindowEvent::Kind::CloseRequested); }));
  EXPECT_NE(app_->get_window("a"), nullptr);
  EXPECT_FALSE(has_window_event("a", WindowEvent::Kind::Destroyed));

  prevent_close_ = false;
  // With prevent_close_ cleared, the same close request goes through, and the label is then free.
  ASSERT_TRUE(a->close().ok());
  EXPECT_TRUE(driver_->pump_until([&] { return has_window_event("a", WindowEvent::Kind::Destroyed); }));
  EXPECT_EQ(app_->get_window("a"), nullptr);
}

TEST_F(ShellContract, ResizeAndMoveReachTheWindowEventHandler) {
  build({"a"});
  auto a = app_->get_window("a");
  ASSERT_TRUE(a->set_size({400, 300}).ok());
  // Resized and Moved events arrive only through the event loop. inner_size is polled as well,
  // because the new size may show up after the events do.
  EXPECT_TRUE(driver_->pump_until([&] { return has_window_event("a", WindowEvent::Kind::Resized); }));
  ASSERT_TRUE(a->set_position({40, 30}).ok());
  EXPECT_TRUE(driver_->pump_until([&] { return has_window_event("a", WindowEvent::Kind::Moved); }));
  EXPECT_TRUE(driver_->pump_until([&] {
    auto size = a->inner_size();
    return size.ok() && size->width == 400 && size->height == 300;
  }));
}

TEST_F(ShellContract, InvokeIsRoutedWithTheCallersLabel) {
  build();
  // The args reach the handler unchanged, so {"n":1} comes back under "args" next to the caller's
  // label.
  auto from_a = driver_->invoke("a", "whoami", Json{{"n", 1}});
  ASSERT_TRUE(from_a.ok) << from_a.value;
  EXPECT_EQ(from_a.value, (Json{{"label", "a"}, {"args", {{"n", 1}}}}));
  auto from_b = driver_->invoke("b", "whoami", Json::object());
  EXPECT_EQ(from_b.value["label"], "b");

  // The reply is sent from a runtime worker after handle has returned, yet invoke still gets it
  // and the caller's label "b".
  auto later = driver_->invoke("b", "later", Json::object());
  ASSERT_TRUE(later.ok);
  EXPECT_EQ(later.value, (Json{{"from", "task"}, {"label", "b"}}));

  auto twice = driver_->invoke("a", "twice", Json::object());
  // Of two resolves, the page sees only the first value.
  EXPECT_EQ(twice.value, 1);
}

TEST_F(ShellContract, RepliesCarryValuesStringsAndErrorValues) {
  build({"a"});
  auto text = driver_->invoke("a", "text", Json::object());
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(text.value, "plain \"text\" \xc3\xa9\n");

  auto fail = driver_->invoke("a", "fail_text", Json::object());
  EXPECT_FALSE(fail.ok);
  EXPECT_EQ(fail.value, "it failed");

  auto coded = driver_->invoke("a", "fail_coded", Json::object());
  EXPECT_FALSE(coded.ok);
  EXPECT_EQ(coded.value, (Json{{"code", "staleRequest"}, {"requestId", "x"}}));
}

TEST_F(ShellContract, UnknownNamesAndPluginRequests) {
  build({"a"});
  struct Case {
    const char* command;
    bool ok;
    Json value;
  };
  // Names match exactly, so "Whoami" is not found. The error text holds the name as given, so an
  // empty name gives two spaces in a row. A plugin command needs both the plugin name and
  // "|<command>".
  const Case cases[] = {
      {"nope", false, "Command nope not found"},
      {"", false, "Command  not found"},
      {"Whoami", false, "Command Whoami not found"},
      {"plugin:echo|ping", true, Json{{"command", "ping"}, {"args", {{"k", "v"}}}, {"label", "a"}}},
      {"plugin:echo|nope", false, "Command plugin:echo|nope not found"},
      {"plugin:missing|ping", false, "Command plugin:missing|ping not found"},
      {"plugin:echo", false, "Command plugin:echo not found"},
  };
  for (const auto& c : cases) {
    // Every case sends the same args, so the plugin case can check that {"k":"v"} reached the
    // plugin.
    auto answer = driver_->invoke("a", c.command, Json{{"k", "v"}});
    EXPECT_EQ(answer.ok, c.ok) << c.command;
    EXPECT_EQ(answer.value, c.value) << c.command;
  }
}

TEST_F(ShellContract, EventsCarryTheirSourceLabel) {
  build();
  std::mutex m;
  std::vector<Event> core_heard;
  app_->listen("from-page", [&](const Event& e) {
    std::lock_guard lock(m);
    core_heard.push_back(e);
  });
  for (const char* label : {"a", "b"}) {
    driver_->listen(label, "from-core");
    driver_->listen(label, "from-page");
    driver_->listen(label, "direct");
  }

  // emit reaches every window, emit_to reaches only "b", and a window's own emit reaches only "a".
  // Each page therefore hears two "from-core" events: "b" gets n=1 then n=2, and "a" gets n=1 then
  // n=3.
  app_->emit("from-core", Json{{"n", 1}});
  app_->emit_to("b", "from-core", Json{{"n", 2}});
  app_->get_window("a")->emit("from-core", Json{{"n", 3}});
  // Checking index 0 and 1 relies on events reaching each page in the order they were emitted.
  ASSERT_TRUE(driver_->pump_until([&] { return driver_->received("b", "from-core").size() == 2; }));
  ASSERT_TRUE(driver_->pump_until([&] { return driver_->received("a", "from-core").size() == 2; }));
  auto b_events = driver_->received("b", "from-core");
  EXPECT_EQ(b_events[0].payload, (Json{{"n", 1}}));
  EXPECT_EQ(b_events[1].payload, (Json{{"n", 2}}));
  EXPECT_TRUE(b_events[0].from_core());
  EXPECT_EQ(driver_->received("a", "from-core")[1].payload, (Json{{"n", 3}}));

  // A page's emit reaches both the other pages and the core listener, each with source "a".
  driver_->emit("a", "from-page", "hello");
  ASSERT_TRUE(driver_->pump_until([&] { return driver_->received("b", "from-page").size() == 1; }));
  EXPECT_EQ(driver_->received("b", "from-page")[0].source, "a");
  EXPECT_EQ(driver_->received("b", "from-page")[0].payload, "hello");
  ASSERT_TRUE(driver_->pump_until([&] {
    std::lock_guard lock(m);
    return core_heard.size() == 1;
  }));
  EXPECT_EQ(core_heard[0].source, "a");

  // Emitted by page "b" and aimed at "a" only, so the event's source must read "b".
  driver_->emit_to("b", "a", "direct", Json{{"x", true}});
  ASSERT_TRUE(driver_->pump_until([&] { return driver_->received("a", "direct").size() == 1; }));
  EXPECT_EQ(driver_->received("a", "direct")[0].source, "b");
  // Delivery is ordered per window: a later event to "a" arriving proves that
  // nothing of the direct one went to "b".
  driver_->emit_to("a", "b", "from-page", 0);
  // Once the later event has reached "b", anything of the direct event sent to "b" would already
  // be there. An empty list is therefore a reliable check.
  ASSERT_TRUE(driver_->pump_until([&] { return driver_->received("b", "from-page").size() == 2; }));
  EXPECT_TRUE(driver_->received("b", "direct").empty());
}

TEST_F(ShellContract, CoreListenersOnceAndUnlisten) {
  build({"a"});
  // Atomic because the listeners may run on another thread than the one checking the counts.
  std::atomic<int> every{0}, once{0}, removed{0};
  app_->listen("ping", [&](const Event&) { ++every; });
  app_->once("ping", [&](const Event&) { ++once; });
  auto id = app_->listen("ping", [&](const Event&) { ++removed; });
  // Removed before any emit, so the counter for this listener must stay 0.
  app_->unlisten(id);
  // Three events from the page and one from core make four: "every" reaches 4, while "once" fires
  // a single time.
  for (int i = 0; i < 3; ++i) driver_->emit("a", "ping", i);
  app_->emit("ping", 3);
  EXPECT_TRUE(driver_->pump_until([&] { return every == 4; }));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(removed, 0);
}

TEST_F(ShellContract, RunOnMainThreadRunsInlineOnTheMainThreadAndWaitsFromAWorker) {
  build({"a"});
  EXPECT_TRUE(app_->is_main_thread());
  bool ran_inline = false;
  // Called on the main thread, the closure runs before the call returns, so ran_inline is already
  // true when it is checked.
  ASSERT_TRUE(app_->run_on_main_thread([&] { ran_inline = true; }).ok());
  EXPECT_TRUE(ran_inline);

  std::atomic<bool> on_main{false}, done{false};
  Status from_worker;
  // From a worker, the call blocks until the main loop runs the closure. That is why the main
  // thread pumps until done, and only then joins.
  std::thread worker([&] {
    from_worker = app_->run_on_main_thread([&] { on_main = app_->is_main_thread(); });
    done = true;
  });
  EXPECT_TRUE(driver_->pump_until([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(from_worker.ok());
  EXPECT_TRUE(on_main);

  // A nested call from inside a posted closure must not deadlock.
  auto nested = app_->run_on_main<int>([&] {
    int inner = 0;
    (void)app_->run_on_main_thread([&] { inner = 7; });
    return inner;
  });
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(*nested, 7);
}

TEST_F(ShellContract, AHeldExitKeepsTheLoopRunningUntilReleased) {
  build({"a"});
  std::vector<std::optional<int32_t>> requested;
  std::optional<int32_t> exit_code;
  Status worker_status;
  std::thread worker;
  // Asked before run: the loop reports it as the first ExitRequested with code 5.
  ASSERT_TRUE(app_->request_exit(5).ok());
  int code = builder_->run([&](App& app, const RunEvent& e) {
    if (e.kind == RunEvent::Kind::ExitRequested) {
      requested.push_back(e.code);
      if (requested.size() == 1) {
        // prevent_exit keeps the loop alive. The worker's run_on_main_thread can only return ok if
        // the main loop still serves it.
        e.prevent_exit();
        // The loop is still alive: a worker reaches the main thread, then
        // asks to exit again, now with another code.
        worker = std::thread([&app, &worker_status] {
          worker_status = app.run_on_main_thread([] {});
          (void)app.request_exit(9);
        });
      }
    } else if (e.kind == RunEvent::Kind::Exit) {
      exit_code = e.code;
    }
  });
  // Joined after run returns, which happens only after the worker's second exit request has gone
  // through.
  worker.join();
  // The code that run returns is the one from the request that was allowed to go through (9), not
  // the first one (5).
  EXPECT_EQ(code, 9);
  EXPECT_TRUE(worker_status.ok());
  ASSERT_EQ(requested.size(), 2u);
  EXPECT_EQ(requested[0], 5);
  EXPECT_EQ(requested[1], 9);
  EXPECT_EQ(exit_code, 9);

  // The loop is gone now, and its windows with it.
  EXPECT_TRUE(app_->window_labels().empty());
  EXPECT_EQ(app_->get_window("a"), nullptr);
  Status after;
  // After the loop has ended, a call from another thread fails with kMainThreadGone instead of
  // blocking for good.
  std::thread late([&] { after = app_->run_on_main_thread([] {}); });
  late.join();
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error(), kMainThreadGone);
  EXPECT_FALSE(app_->request_exit(0).ok());
}

TEST_F(ShellContract, TheLastWindowClosingAsksToExitWithoutACode) {
  build({"a"});
  std::vector<std::optional<int32_t>> requested;
  // Closed before run, so the close goes through once the loop runs. With no window left, one
  // ExitRequested with no code follows, and run returns 0.
  ASSERT_TRUE(app_->get_window("a")->close().ok());
  int code = builder_->run([&](App&, const RunEvent& e) {
    if (e.kind == RunEvent::Kind::ExitRequested) requested.push_back(e.code);
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_FALSE(requested[0].has_value());
}

TEST_F(ShellContract, AFailingSetupStepFailsTheBuild) {
  Builder builder(driver_->backend());
  // A setup step that returns Err fails the build, and its message becomes the build error word
  // for word.
  builder.setup([](App&) -> Status { return Err{std::string("tray icon: broken")}; });
  auto built = builder.build(AppConfig{});
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error(), "tray icon: broken");
}

}  // namespace
}  // namespace qv::shell
