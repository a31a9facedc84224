/*
 * Provides tray icons through an AppIndicator subclass whose XEmbed fallback is a GtkStatusIcon
 * built by the owning X11TrayIcon. All GTK work goes through on_main, which runs it directly on
 * the thread that called make_x11_tray_service and otherwise posts it to the default GLib main
 * context through MainThreadCalls and waits for it. X11TrayService::create writes the icon PNG
 * into the private temporary directory so StatusNotifier hosts can load it by name, then builds
 * and realises the icon on the main thread and records it by id. The indicator finds its
 * X11TrayIcon again through the "qv-tray" object data set in realise. end_x11_tray_main_calls is
 * meant for after the GTK loop ends, so later cross-thread calls fail instead of waiting.
 */
#include "platform/x11/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/main_thread_calls.h"
#include "platform/paths.h"
#include "platform/tray_icon_files.h"

namespace qv::platform {
namespace {

// The thread that created the service: the GTK main thread.
std::thread::id g_main_thread;

// Built on first use; each work item is moved to the heap, run once by the default context
// (G_SOURCE_REMOVE ends the source) and deleted by the destroy notify.
MainThreadCalls& main_calls() {
  static MainThreadCalls calls([](std::function<void()> work) {
    g_main_context_invoke_full(
        g_main_context_default(), G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  });
  return calls;
}

// Runs work on the GTK main thread and waits for it; fails once the loop is gone.
Status on_main(const std::function<void()>& work) {
  // On the GTK thread itself the work runs inline, because the loop could not run posted work
  // while this thread waits for it; before make_x11_tray_service sets g_main_thread no thread
  // matches.
  if (std::this_thread::get_id() == g_main_thread) {
    work();
    return {};
  }
  return main_calls().run(work);
}

class X11TrayIcon;

// A subclass of AppIndicator whose XEmbed fallback is our own status icon:
// left button release shows the app, right button opens the menu.
struct QvIndicator {
  // The base instance comes first so GObject casts between QvIndicator and AppIndicator hold.
  AppIndicator parent;
};
struct QvIndicatorClass {
  AppIndicatorClass parent_class;
};

GtkStatusIcon* qv_indicator_fallback(AppIndicator* indicator);
void qv_indicator_unfallback(AppIndicator* indicator, GtkStatusIcon* icon);

// Registers QvIndicator as a subtype of APP_INDICATOR_TYPE; realise instantiates it through
// qv_indicator_get_type.
G_DEFINE_TYPE(QvIndicator, qv_indicator, APP_INDICATOR_TYPE)

void qv_indicator_class_init(QvIndicatorClass* klass) {
  AppIndicatorClass* base = APP_INDICATOR_CLASS(klass);
  // Replaces the base class hooks that create and remove the icon shown when no watcher is on the
  // session bus.
  base->fallback = qv_indicator_fallback;
  base->unfallback = qv_indicator_unfallback;
}
void qv_indicator_init(QvIndicator*) {}

// One tray entry; its own pointer is the user data of every GTK signal it connects, so those
// signals must not fire after it is destroyed.
class X11TrayIcon final : public TrayIcon {
 public:
  X11TrayIcon(TrayIconSpec spec, std::string icon_dir, std::string icon_name)
      : spec_(std::move(spec)), icon_dir_(std::move(icon_dir)), icon_name_(std::move(icon_name)) {}

  // Either reference may be null: pixbuf_ when the spec had no RGBA image, indicator_ when realise
  // did not run or failed.
  ~X11TrayIcon() override {
    if (indicator_) g_object_unref(indicator_);
    if (pixbuf_) g_object_unref(pixbuf_);
  }

  // Runs on the GTK thread. The RGBA image becomes the fallback icon's pixbuf with rows packed at
  // width*4 bytes, so a 22x22 icon needs 22*22*4 = 1936 bytes; the PNG on disk, found by icon-name
  // under icon-theme-path, serves StatusNotifier hosts.
  Status realise() {
    const auto& img = spec_.icon;
    if (!img.rgba.empty()) {
      GBytes* bytes = g_bytes_new(img.rgba.data(), img.rgba.size());
      pixbuf_ = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(img.width),
                                          static_cast<int>(img.height), static_cast<int>(img.width * 4));
      // The pixbuf holds its own reference to the bytes, so this one can be dropped.
      g_bytes_unref(bytes);
    }
    // Created on the subclass so the fallback hooks apply; icon_dir_ is empty when there was no
    // private directory or no PNG.
    indicator_ = APP_INDICATOR(g_object_new(qv_indicator_get_type(), "id", spec_.id.c_str(), "category",
                                            "ApplicationStatus", "icon-name", icon_name_.c_str(),
                                            "icon-theme-path", icon_dir_.c_str(), nullptr));
    if (!indicator_) return Err{std::string("could not create the tray indicator")};
    // Lets qv_indicator_fallback get back to this object from the indicator.
    g_object_set_data(G_OBJECT(indicator_), "qv-tray", this);
    app_indicator_set_title(indicator_, spec_.tooltip.c_str());
    apply_menu(spec_.menu);
    // ACTIVE is what makes the indicator shown.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  }

  const std::string& id() const override { return spec_.id; }

  // Callable from any thread; capturing menu by reference holds because on_main waits until the
  // work has run.
  Status set_menu(const std::vector<TrayMenuItem>& menu) override {
    return on_main([&] { apply_menu(menu); });
  }

  // Called through the fallback hook; the tooltip doubles as the title. Both handlers return TRUE,
  // so the status icon's own activate and popup-menu signals do not fire.
  GtkStatusIcon* make_status_icon() {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStatusIcon* icon = pixbuf_ ? gtk_status_icon_new_from_pixbuf(pixbuf_) : gtk_status_icon_new();
    gtk_status_icon_set_tooltip_text(icon, spec_.tooltip.c_str());
    gtk_status_icon_set_title(icon, spec_.tooltip.c_str());
    gtk_status_icon_set_visible(icon, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button_release), this);
    return icon;
  }

 private:
  // Builds a fresh menu on every call; each non-separator item carries its id as "qv-id" data,
  // freed with the widget, and reports activation to this icon.
  void apply_menu(const std::vector<TrayMenuItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : items) {
      GtkWidget* widget = entry.separator ? gtk_separator_menu_item_new()
                                          : gtk_menu_item_new_with_label(entry.label.c_str());
      if (!entry.separator) {
        g_object_set_data_full(G_OBJECT(widget), "qv-id", g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    // The indicator keeps its own reference; the old menu goes with it.
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
  }

  // Separators have no handler; an item without "qv-id" data or a spec without on_menu_event does
  // nothing.
  static void on_item_activate(GtkMenuItem* item, gpointer self) {
    auto* tray = static_cast<X11TrayIcon*>(self);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "qv-id"));
    if (id && tray->spec_.on_menu_event) tray->spec_.on_menu_event(id);
  }

  // GDK buttons 1 and 3 are left and right; any other number, including 2, counts as middle.
  static TrayClick::Button button_of(guint button) {
    return button == 1 ? TrayClick::Button::Left : button == 3 ? TrayClick::Button::Right : TrayClick::Button::Middle;
  }

  // Every press is reported first, a GDK_2BUTTON_PRESS as DoubleClick; then the right button, or
  // the left one when menu_on_left_click is set, pops up the indicator's current menu at the icon.
  static gboolean on_button_press(GtkStatusIcon* icon, GdkEventButton* event, gpointer self) {
    auto* tray = static_cast<X11TrayIcon*>(self);
    TrayClick click;
    click.kind = event->type == GDK_2BUTTON_PRESS ? TrayClick::Kind::DoubleClick : TrayClick::Kind::Click;
    click.button = button_of(event->button);
    click.state = TrayClick::State::Pressed;
    if (tray->spec_.on_icon_event) tray->spec_.on_icon_event(click);
    if (event->button == 3 || (event->button == 1 && tray->spec_.menu_on_left_click)) {
      GtkMenu* menu = app_indicator_get_menu(tray->indicator_);
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      if (menu) gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, event->button, event->time);
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    return TRUE;  // no built-in activate or popup-menu
  }

  // Releases are reported for every button, with kind left as TrayClick builds it.
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* tray = static_cast<X11TrayIcon*>(self);
    TrayClick click;
    click.button = button_of(event->button);
    click.state = TrayClick::State::Released;
    if (tray->spec_.on_icon_event) tray->spec_.on_icon_event(click);
    return TRUE;
  }

  TrayIconSpec spec_;
  std::string icon_dir_;
  std::string icon_name_;
  // Owned reference created in realise.
  AppIndicator* indicator_ = nullptr;
  // Null when the spec carries no RGBA image; the status icon then has no image.
  GdkPixbuf* pixbuf_ = nullptr;
};

// Fallback hook: builds the status icon through the X11TrayIcon stored under "qv-tray", or returns
// none when that data is absent.
GtkStatusIcon* qv_indicator_fallback(AppIndicator* indicator) {
  auto* tray = static_cast<X11TrayIcon*>(g_object_get_data(G_OBJECT(indicator), "qv-tray"));
  return tray ? tray->make_status_icon() : nullptr;
}

// Unfallback hook: hides the icon and drops the reference make_status_icon created.
void qv_indicator_unfallback(AppIndicator*, GtkStatusIcon* icon) {
  if (!icon) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_visible(icon, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(icon);
}

// Keeps every created icon alive in icons_ by id so find can hand it to any thread; mutex_ guards
// icons_ only.
class X11TrayService final : public TrayService {
 public:
  // out starts as an error so it stays one if the work never runs; a failed on_main is returned as
  // its own error.
  Result<std::shared_ptr<TrayIcon>> create(TrayIconSpec spec) override {
    Result<std::shared_ptr<TrayIcon>> out = Err{std::string("tray not created")};
    if (auto ran = on_main([&] { out = create_on_main(std::move(spec)); }); !ran.ok()) return Err{ran.error()};
    return out;
  }

  // Null for an unknown id; a later create with the same id replaces the earlier entry.
  std::shared_ptr<TrayIcon> find(const std::string& id) override {
    std::lock_guard lock(mutex_);
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second;
  }

 private:
  // The PNG name depends only on the process id, so every icon of this process uses one path; any
  // file already there is unlinked before the private file is created, and without a directory or
  // PNG dir stays empty.
  Result<std::shared_ptr<TrayIcon>> create_on_main(TrayIconSpec spec) {
    // StatusNotifier hosts load the icon by name from a theme path: give them
    // our PNG in the private directory.
    std::string dir, name = tray_icon_name(::getpid());
    if (auto tmp = private_temp_dir(); tmp.ok() && !spec.icon.png.empty()) {
      dir = tmp->string();
      auto path = *tmp / (name + ".png");
      ::unlink(path.c_str());
      if (auto fd = create_private_file(path); fd.ok()) {
        (void)!::write(*fd, spec.icon.png.data(), spec.icon.png.size());
        ::close(*fd);
        // Recorded so the destructor removes it; each create records the path again.
        icon_files_.push_back(path.string());
      }
    }
    // Realised here, already on the GTK thread, before find can see it.
    auto icon = std::make_shared<X11TrayIcon>(std::move(spec), dir, name);
    if (auto s = icon->realise(); !s.ok()) return Err{std::move(s).error()};
    std::lock_guard lock(mutex_);
    icons_[icon->id()] = icon;
    return std::shared_ptr<TrayIcon>(icon);
  }

 public:
  // Removes the PNGs this service wrote; files left by crashed runs are swept at the next
  // make_x11_tray_service.
  ~X11TrayService() override {
    for (const auto& f : icon_files_) ::unlink(f.c_str());
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<X11TrayIcon>> icons_;
  std::vector<std::string> icon_files_;
};

}  // namespace

// Called on the GTK main thread, which on_main then treats as the thread that runs work inline.
std::shared_ptr<TrayService> make_x11_tray_service() {
  g_main_thread = std::this_thread::get_id();
  if (auto dir = private_temp_dir(); dir.ok()) sweep_stale_tray_icons(*dir);
  return std::make_shared<X11TrayService>();
}

// After this, on_main from other threads fails instead of waiting; calls on the main thread still
// run inline.
void end_x11_tray_main_calls() { main_calls().end(); }

}  // namespace qv::platform
