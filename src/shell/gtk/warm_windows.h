#pragma once
// Hidden windows of one kind whose pages are loaded ahead of use. A request
// for a window of that kind takes one over: it gets its label and place and
// its page already runs, so neither a page process start nor a page load
// stands between the request and the page's first paint. As many are kept as
// windows of the kind were ever open at once (at most kMaxWarm); they are
// made again a while after being taken, once the taken ones have painted.
// Up to four spares have page processes of their own.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/window.h"

namespace qv::shell::gtk {

class GtkApp;
class GtkShellWindow;

// Whether two windows differ only in label, title, position and size.
bool same_window_kind(const WindowOptions& a, const WindowOptions& b);

class WarmWindows {
 public:
  static constexpr size_t kMaxWarm = 8;

  WarmWindows(GtkApp& app, WindowOptions kind);
  ~WarmWindows();
  WarmWindows(const WarmWindows&) = delete;
  WarmWindows& operator=(const WarmWindows&) = delete;

  // Main thread. A loaded spare for these options, adopted, or null.
  std::shared_ptr<GtkShellWindow> take(const WindowOptions& options);
  // Main thread: `open` windows of the kind exist now.
  void note_open(size_t open);
  bool of_kind(const WindowOptions& options) const;
  // Main thread: spares that take() would hand out now.
  size_t ready() const;
  void schedule_refill(guint delay_ms);
  void destroy_all();

 private:
  bool is_ready(const GtkShellWindow& spare, std::chrono::steady_clock::time_point now) const;
  static gboolean on_refill(gpointer self);
  void refill_one();

  GtkApp& app_;
  WindowOptions kind_;
  size_t wanted_ = 1;
  std::vector<std::shared_ptr<GtkShellWindow>> spares_;
  guint timer_ = 0;
};

}  // namespace qv::shell::gtk
