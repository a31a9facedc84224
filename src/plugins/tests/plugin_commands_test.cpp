// Routing and argument handling of the plugins whose services are faked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plugins/plugins.h"
#include "plugins/save_name.h"
#include "plugins/tests/support/test_app.h"
#include "shell/chosen_files.h"

namespace qv::plugins {
namespace {

using testing::call;
using testing::TestApp;

// Records each title and body. Once fail is set, every later notify returns that text.
struct FakeNotifier : Notifier {
  std::vector<std::pair<std::string, std::string>> sent;
  std::optional<std::string> fail;
  Status notify(const std::string& t, const std::string& b) override {
    if (fail) return Err{*fail};
    sent.emplace_back(t, b);
    return {};
  }
};

// Answers at once with answer, where an empty optional stands for a cancelled dialog. Each request
// is kept for inspection.
struct FakeDialogs : FileDialogs {
  std::vector<FileDialogRequest> shown;
  std::optional<std::vector<std::string>> answer;
  void show(shell::App&, const FileDialogRequest& r, Done done) override {
    shown.push_back(r);
    done(answer);
  }
};

// Holds one optional text, and read_text answers at once with whatever it holds; before the first
// write, that is nothing.
struct FakeClipboard : TextClipboard {
  std::optional<std::string> text;
  Status write_text(const std::string& t) override {
    text = t;
    return {};
  }
  void read_text(Read done) override { done(text); }
};

// Records window labels and themes instead of acting on real windows. A resize drag records the
// label and the direction together.
struct FakeExtras : WindowExtras {
  std::vector<std::string> dragged;
  std::vector<std::optional<std::string>> themes;
  Status start_dragging(shell::Window& w) override {
    dragged.push_back(w.label());
    return {};
  }
  Status start_resize_dragging(shell::Window& w, const std::string& direction) override {
    dragged.push_back(w.label() + " " + direction);
    return {};
  }
  Status set_theme(const std::optional<std::string>& t) override {
    themes.push_back(t);
    return {};
  }
};

// Each plugin is paired with the name it must report, which is also the prefix of its commands. An
// unknown command must be neither handled nor answered.
TEST(PluginRouting, NamesMatchTheRequestPrefixAndUnknownCommandsAreNotTaken) {
  auto app = std::make_shared<TestApp>();
  std::vector<std::pair<std::unique_ptr<shell::Plugin>, std::string>> plugins;
  plugins.emplace_back(app_info(), "app");
  plugins.emplace_back(notification(std::make_shared<FakeNotifier>()), "notification");
  plugins.emplace_back(dialog(std::make_shared<FakeDialogs>()), "dialog");
  plugins.emplace_back(clipboard_manager(std::make_shared<FakeClipboard>()), "clipboard-manager");
  plugins.emplace_back(window_ops(std::make_shared<FakeExtras>()), "window");
  plugins.emplace_back(opener(), "opener");
  plugins.emplace_back(autostart(), "autostart");
  // The empty callback is only stored, because the factory does not call initialize.
  plugins.emplace_back(single_instance({}), "single-instance");
  for (auto& [plugin, name] : plugins) {
    EXPECT_EQ(plugin->name(), name);
    auto c = call(*plugin, app, "nope");
    EXPECT_FALSE(c.handled) << name;
    EXPECT_FALSE(c.answer->answered) << name;
  }
}

TEST(AppInfoPlugin, AnswersVersionAndName) {
  auto app = std::make_shared<TestApp>();
  auto plugin = app_info();
  EXPECT_EQ(call(*plugin, app, "version").value(), "1.26.2");
  EXPECT_EQ(call(*plugin, app, "name").value(), "Quorvane");
}

TEST(NotificationPlugin, PermissionIsGrantedAndNotifySendsTitleAndBody) {
  auto app = std::make_shared<TestApp>();
  auto notifier = std::make_shared<FakeNotifier>();
  auto plugin = notification(notifier);
  // The permission answers are fixed: the boolean true and the string granted.
  EXPECT_EQ(call(*plugin, app, "is_permission_granted").value(), true);
  EXPECT_EQ(call(*plugin, app, "request_permission").value(), "granted");

  EXPECT_TRUE(call(*plugin, app, "notify", {{"title", "Saved"}, {"body", "Image saved to a.png\n/tmp/a.png"}}).ok());
  // A null body is sent as an empty string.
  EXPECT_TRUE(call(*plugin, app, "notify", {{"title", "Only title"}, {"body", nullptr}}).ok());
  ASSERT_EQ(notifier->sent.size(), 2u);
  EXPECT_EQ(notifier->sent[0].second, "Image saved to a.png\n/tmp/a.png");
  EXPECT_EQ(notifier->sent[1].second, "");

  auto missing = call(*plugin, app, "notify", {{"body", "x"}});
  // A missing required key reports both the command's full name and the key.
  EXPECT_EQ(missing.error(),
            "invalid args `title` for command `plugin:notification|notify`: command plugin:notification|notify "
            "missing required key title");
  notifier->fail = "Notification service unavailable: no server";
  // The notifier's own error text is passed through unchanged.
  EXPECT_EQ(call(*plugin, app, "notify", {{"title", "t"}}).error(), "Notification service unavailable: no server");
}

TEST(DialogPlugin, AnswersPathsOrNullAndPassesTheRequest) {
  auto app = std::make_shared<TestApp>();
  auto dialogs = std::make_shared<FakeDialogs>();
  auto plugin = dialog(dialogs);

  dialogs->answer = std::vector<std::string>{"/home/u/shot.png"};
  // The last argument, main, is the calling window and becomes the request's parent_label.
  auto saved = call(*plugin, app, "save",
                    {{"defaultPath", "/home/u/quorvane_1.png"},
                     {"filters", Json::array({{{"name", "PNG Image"}, {"extensions", {"png"}}}})}},
                    "main");
  // With one chosen path, save answers a single string.
  EXPECT_EQ(saved.value(), "/home/u/shot.png");
  ASSERT_EQ(dialogs->shown.size(), 1u);
  const auto& req = dialogs->shown[0];
  EXPECT_EQ(req.kind, FileDialogRequest::Kind::Save);
  EXPECT_EQ(req.default_path, "/home/u/quorvane_1.png");
  ASSERT_EQ(req.filters.size(), 1u);
  EXPECT_EQ(req.filters[0].name, "PNG Image");
  EXPECT_EQ(req.filters[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(req.parent_label, "main");

  dialogs->answer = std::vector<std::string>{"/a.png", "/b.png"};
  // With multiple set, the answer is an array; with directory and one path, it is a string.
  EXPECT_EQ(call(*plugin, app, "open", {{"multiple", true}}).value(), Json({"/a.png", "/b.png"}));
  dialogs->answer = std::vector<std::string>{"/pictures"};
  EXPECT_EQ(call(*plugin, app, "open", {{"directory", true}}).value(), "/pictures");
  EXPECT_TRUE(dialogs->shown.back().directory);

  dialogs->answer.reset();  // cancelled
  // A cancel answers null for every kind of dialog.
  EXPECT_TRUE(call(*plugin, app, "save").value().is_null());
  EXPECT_TRUE(call(*plugin, app, "open", {{"multiple", true}}).value().is_null());

  auto bad = call(*plugin, app, "save", {{"filters", Json::array({{{"name", "PNG"}}})}});
  EXPECT_EQ(bad.error(), "invalid args `filters` for command `plugin:dialog|save`: missing field `extensions`");
  auto shown = dialogs->shown.size();
  // With loop_gone set, the step onto the main thread fails, so the call reports an error and the
  // dialog is never shown.
  app->loop_gone = true;
  EXPECT_EQ(call(*plugin, app, "save").error(), "Main thread operation did not complete");
  EXPECT_EQ(dialogs->shown.size(), shown);
}

TEST(DialogPlugin, OnlyFilesChosenToBeOpenedBecomeReadable) {
  auto app = std::make_shared<TestApp>();
  auto dialogs = std::make_shared<FakeDialogs>();
  auto plugin = dialog(dialogs);
  // The temp path is made canonical first, so any symlink in it is resolved before the names
  // checked below are built.
  auto dir = std::filesystem::temp_directory_path() / ("qv-chosen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  dir = std::filesystem::canonical(dir);
  for (const char* name : {"open.png", "saved.png"}) std::ofstream(dir / name) << "x";

  dialogs->answer = std::vector<std::string>{(dir / "saved.png").string()};
  ASSERT_TRUE(call(*plugin, app, "save").ok());
  dialogs->answer = std::vector<std::string>{dir.string()};
  ASSERT_TRUE(call(*plugin, app, "open", {{"directory", true}}).ok());
  dialogs->answer = std::vector<std::string>{(dir / "open.png").string()};
  ASSERT_TRUE(call(*plugin, app, "open", {{"multiple", true}}).ok());

  // Only the file answered by open is added: the saved file and the chosen folder are not.
  EXPECT_TRUE(shell::chosen_files().contains(dir / "open.png"));
  EXPECT_FALSE(shell::chosen_files().contains(dir / "saved.png"));
  EXPECT_FALSE(shell::chosen_files().contains(dir));
  std::filesystem::remove_all(dir);
}

TEST(ClipboardPlugin, WritesAndReadsText) {
  auto app = std::make_shared<TestApp>();
  auto clipboard = std::make_shared<FakeClipboard>();
  auto plugin = clipboard_manager(clipboard);
  // Before any write, the clipboard holds no text, and that is an error rather than an empty
  // string.
  EXPECT_EQ(call(*plugin, app, "read_text").error(), "The clipboard contains no text");
  EXPECT_TRUE(call(*plugin, app, "write_text", {{"text", "https://i.example/abc"}, {"label", nullptr}}).ok());
  EXPECT_EQ(clipboard->text, "https://i.example/abc");
  EXPECT_EQ(call(*plugin, app, "read_text").value(), "https://i.example/abc");
  // A non-string text fails and leaves the clipboard as it was.
  EXPECT_TRUE(call(*plugin, app, "write_text", {{"text", 5}}).failed());
  EXPECT_EQ(clipboard->text, "https://i.example/abc");
}

TEST(WindowPlugin, ActsOnTheCallersWindowOrTheNamedOne) {
  auto app = std::make_shared<TestApp>();
  auto main = app->add_window("main");
  auto pin = app->add_window("pin-0");
  auto extras = std::make_shared<FakeExtras>();
  auto plugin = window_ops(extras);

  // With no label argument, the command acts on the calling window, pin-0.
  EXPECT_TRUE(call(*plugin, app, "show", {}, "pin-0").ok());
  EXPECT_TRUE(pin->visible);
  EXPECT_FALSE(main->visible);
  // A label argument wins over the caller: pin-0 asks, and main changes.
  EXPECT_TRUE(call(*plugin, app, "set_always_on_top", {{"label", "main"}, {"value", true}}, "pin-0").ok());
  EXPECT_TRUE(main->always_on_top);
  EXPECT_EQ(call(*plugin, app, "label", {}, "pin-0").value(), "pin-0");
  EXPECT_EQ(call(*plugin, app, "is_visible", {}, "pin-0").value(), true);

  // At scale 1.5, set_position and set_size take logical values while outer_position and
  // inner_size answer physical ones. So -200 becomes -300, 100 becomes 150, 300 becomes 450 and
  // 200 becomes 300.
  pin->scale = 1.5;
  EXPECT_TRUE(call(*plugin, app, "set_position", {{"x", -200}, {"y", 100}}, "pin-0").ok());
  EXPECT_TRUE(call(*plugin, app, "set_size", {{"width", 300}, {"height", 200}}, "pin-0").ok());
  EXPECT_EQ(call(*plugin, app, "outer_position", {}, "pin-0").value(), Json({{"x", -300}, {"y", 150}}));
  EXPECT_EQ(call(*plugin, app, "inner_size", {}, "pin-0").value(), Json({{"width", 450}, {"height", 300}}));
  EXPECT_EQ(call(*plugin, app, "scale_factor", {}, "pin-0").value(), 1.5);
  EXPECT_TRUE(call(*plugin, app, "destroy", {}, "pin-0").ok());
  EXPECT_TRUE(pin->destroyed);

  // The drag is handed to WindowExtras with the label of the named window.
  EXPECT_TRUE(call(*plugin, app, "start_dragging", {}, "main").ok());
  EXPECT_EQ(extras->dragged, std::vector<std::string>{"main"});
}

TEST(WindowPlugin, ErrorsNameWhatWentWrong) {
  auto app = std::make_shared<TestApp>();
  auto main = app->add_window("main");
  auto extras = std::make_shared<FakeExtras>();
  auto plugin = window_ops(extras);

  EXPECT_EQ(call(*plugin, app, "show", {{"label", "pin-4"}}).error(), "Window not found: pin-4");
  // An empty caller label with no label argument leaves no window to act on.
  EXPECT_EQ(call(*plugin, app, "hide", {}, "").error(), "No window: the request names none and comes from no window");
  // A zero width fails, so zero does not count as a positive size.
  EXPECT_EQ(call(*plugin, app, "set_size", {{"width", 0}, {"height", 10}}).error(), "A window size must be positive");
  EXPECT_EQ(call(*plugin, app, "set_always_on_top", {}).error(),
            "invalid args `value` for command `plugin:window|set_always_on_top`: command "
            "plugin:window|set_always_on_top missing required key value");
  main->fail = "the window is gone";
  // The window's own failure text is returned unchanged.
  EXPECT_EQ(call(*plugin, app, "minimize").error(), "the window is gone");

  EXPECT_TRUE(call(*plugin, app, "set_theme", {{"theme", "dark"}}).ok());
  EXPECT_TRUE(call(*plugin, app, "set_theme", {{"theme", nullptr}}).ok());
  // Only known names and null pass; sepia fails before it reaches the extras, which is why themes
  // holds just two entries.
  EXPECT_TRUE(call(*plugin, app, "set_theme", {{"theme", "sepia"}}).failed());
  ASSERT_EQ(extras->themes.size(), 2u);
  EXPECT_EQ(extras->themes[0], "dark");
  EXPECT_EQ(extras->themes[1], std::nullopt);
}

}  // namespace
}  // namespace qv::plugins

namespace qv::plugins {
namespace {

TEST(SaveName, ANameWithoutTheFiltersExtensionGetsItsFirstOne) {
  const std::vector<std::string> jpeg = {"jpg", "jpeg"};
  // The first listed extension is appended when the name has none of the listed ones, and matching
  // ignores case. A .png name gets .jpg added after it. A leading-dot name like .hidden counts as
  // having no extension, and the dot in the folder p.d does not count. An empty list leaves the
  // path unchanged.
  struct Case {
    const char* path;
    std::vector<std::string> extensions;
    const char* expected;
  } cases[] = {
      {"/p/shot", jpeg, "/p/shot.jpg"},
      {"/p/shot.JPEG", jpeg, "/p/shot.JPEG"},
      {"/p/shot.png", jpeg, "/p/shot.png.jpg"},
      {"/p.d/.hidden", {"png"}, "/p.d/.hidden.png"},
      {"/p/shot", {}, "/p/shot"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_filter_extension(c.path, c.extensions), c.expected) << c.path;
}

}  // namespace
}  // namespace qv::plugins
