#include "shell/gtk/warm_windows.h"

#include <algorithm>
#include <tuple>

#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_window.h"

namespace qv::shell::gtk {
namespace {

using namespace std::chrono_literals;

// A page reports load-finished before its own start-up calls are answered;
// a spare is handed out only once those have settled.
constexpr auto kSettled = 300ms;
// Spares are made one at a time, this far apart, so that making them never
// holds the main loop for long.
constexpr guint kBetweenSpares = 150;
constexpr size_t kPageProcesses = 4;

auto kind_of(const WindowOptions& o) {
  auto size = [](const std::optional<LogicalSize>& s) {
    return s ? std::make_tuple(true, s->width, s->height) : std::make_tuple(false, 0.0, 0.0);
  };
  return std::make_tuple(o.url, o.center, size(o.min_size), size(o.max_size), o.decorations, o.shadow, o.resizable,
                         o.maximizable, o.minimizable, o.closable, o.transparent, o.always_on_top, o.skip_taskbar,
                         o.sticky, o.focus, o.focusable, o.visible, o.file_drop, o.accelerated);
}

}  // namespace

bool same_window_kind(const WindowOptions& a, const WindowOptions& b) { return kind_of(a) == kind_of(b); }

WarmWindows::WarmWindows(GtkApp& app, WindowOptions kind) : app_(app), kind_(std::move(kind)) {
  kind_.label.clear();
  kind_.title.clear();
}

WarmWindows::~WarmWindows() { destroy_all(); }

bool WarmWindows::of_kind(const WindowOptions& options) const { return same_window_kind(kind_, options); }

bool WarmWindows::is_ready(const GtkShellWindow& spare, std::chrono::steady_clock::time_point now) const {
  auto since = spare.loaded_since();
  return spare.alive() && since && now - *since >= kSettled;
}

size_t WarmWindows::ready() const {
  auto now = std::chrono::steady_clock::now();
  return size_t(std::count_if(spares_.begin(), spares_.end(), [&](const auto& w) { return is_ready(*w, now); }));
}

std::shared_ptr<GtkShellWindow> WarmWindows::take(const WindowOptions& options) {
  if (!of_kind(options)) return nullptr;
  auto now = std::chrono::steady_clock::now();
  auto ready = std::find_if(spares_.begin(), spares_.end(), [&](const auto& w) { return is_ready(*w, now); });
  if (ready == spares_.end()) return nullptr;
  auto window = *ready;
  spares_.erase(ready);
  window->adopt(options);
  return window;
}

void WarmWindows::note_open(size_t open) { wanted_ = std::clamp(std::max(wanted_, open), size_t(1), kMaxWarm); }

void WarmWindows::schedule_refill(guint delay_ms) {
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(delay_ms, on_refill, this);
}

gboolean WarmWindows::on_refill(gpointer data) {
  auto* self = static_cast<WarmWindows*>(data);
  self->timer_ = 0;
  self->refill_one();
  return G_SOURCE_REMOVE;
}

void WarmWindows::refill_one() {
  std::erase_if(spares_, [](const auto& w) { return !w->alive(); });
  if (spares_.size() >= wanted_) return;
  // The first few spares get a page process each, so that windows started
  // together decode and paint their pages in parallel; later ones share
  // those processes in turn, which bounds the memory spares hold.
  WebKitWebView* related =
      spares_.size() < kPageProcesses ? nullptr : spares_[spares_.size() % kPageProcesses]->view();
  auto spare = app_.make_spare(kind_, related);
  if (!spare) return;
  spares_.push_back(std::move(spare));
  if (spares_.size() < wanted_) timer_ = g_timeout_add(kBetweenSpares, on_refill, this);
}

void WarmWindows::destroy_all() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  for (auto& w : spares_) w->destroy_native();
  spares_.clear();
}

}  // namespace qv::shell::gtk
