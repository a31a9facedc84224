#include "clipboard/x11/owner_clipboard.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <glib-unix.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/socket_io.h"
#include "clipboard/bitmap.h"
#include "clipboard/payload_file.h"
#include "clipboard/png_payload_decode.h"

namespace qv::clipboard {
namespace {

constexpr int kOwnAttempts = 6;
constexpr useconds_t kOwnRetryMicros = 5000;
constexpr int kReadyTimeoutMs = 10000;
// Long enough to outlive any paste the user means to make; a clipboard
// manager or the next copy normally ends the owner much sooner.
constexpr guint kMaxLifetimeSeconds = 24 * 60 * 60;
constexpr char kOwned = 'k';
constexpr char kFailed = 'f';
constexpr char kWaiting = 'w';

enum TargetInfo : guint { kPng = 0, kBitmap = 1 };

struct Offer {
  std::vector<uint8_t> png;
  std::optional<image::RgbaImage> image;  // an owner started ahead decodes on the first bitmap request
  std::optional<std::vector<uint8_t>> bitmap;  // built on the first request
};

void serve(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  auto* offer = static_cast<Offer*>(data);
  if (info == kPng) {
    gtk_selection_data_set(selection, gdk_atom_intern_static_string("image/png"), 8, offer->png.data(),
                           gint(offer->png.size()));
    return;
  }
  if (!offer->bitmap) {
    if (!offer->image) offer->image = decode_payload_png(offer->png);
    if (!offer->image) return;  // the requestor is refused
    offer->bitmap = encode_bitmap_v5(*offer->image);
  }
  gtk_selection_data_set(selection, gdk_atom_intern_static_string("image/bmp"), 8, offer->bitmap->data(),
                         gint(offer->bitmap->size()));
}

// Another client owns the selection now (or a manager stored it): done.
void released(GtkClipboard*, gpointer) { gtk_main_quit(); }

gboolean lifetime_over(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

void report(int fd, char byte) {
  while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

bool read_exact(int fd, void* out, size_t size) {
  auto* at = static_cast<char*>(out);
  while (size > 0) {
    ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

// Keeps nothing of the helper's: its standard output is the core's report
// pipe and must reach end of file when the helper exits.
void detach(int report_fd) {
  (void)::setsid();
  (void)!::chdir("/");  // pins no folder of the application's
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null_fd >= 0) ::dup2(null_fd, fd);
  }
  if (null_fd > 2) ::close(null_fd);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != report_fd) ::close(fd);
}

bool start_toolkit() {
  // Nothing of the owner is shown: connecting to the accessibility bus would
  // only delay the moment the selection is held.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  return gtk_init_check(nullptr, nullptr);
}

[[noreturn]] void hold_selection(int report_fd, Offer* offer) {
  (void)::prctl(PR_SET_NAME, "quorvane-owner");
  GdkDisplay* display = gdk_display_get_default();
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  const GtkTargetEntry targets[] = {{const_cast<gchar*>("image/png"), 0, kPng},
                                    {const_cast<gchar*>("image/bmp"), 0, kBitmap}};
  bool owned = false;
  for (int attempt = 0; attempt < kOwnAttempts && !owned; ++attempt) {
    if (attempt) ::usleep(kOwnRetryMicros);
    owned = gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), serve, released, offer);
  }
  if (!owned) {
    report(report_fd, kFailed);
    ::_exit(1);
  }
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  report(report_fd, kOwned);
  g_timeout_add_seconds(kMaxLifetimeSeconds, lifetime_over, nullptr);
  // A running clipboard manager takes the data over and then the selection;
  // the release that follows ends this process.
  if (gdk_display_supports_clipboard_persistence(display)) gtk_clipboard_store(clipboard);
  gtk_main();
  ::_exit(0);
}

[[noreturn]] void run_owner(int report_fd, Offer* offer) {
  detach(report_fd);
  if (!start_toolkit()) {
    report(report_fd, kFailed);
    ::_exit(1);
  }
  hold_selection(report_fd, offer);
}

struct Arrival {
  Offer offer;
  bool received = false;
};

// Reads the whole image once it begins to arrive.
gboolean receive_image(gint fd, GIOCondition, gpointer data) {
  auto* arrival = static_cast<Arrival*>(data);
  uint64_t size = 0;
  if (read_exact(fd, &size, sizeof size) && size > 0 && size <= kMaxPayloadBytes) {
    arrival->offer.png.resize(size_t(size));
    arrival->received = read_exact(fd, arrival->offer.png.data(), arrival->offer.png.size());
  }
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// Started ahead on one end of a socket: the toolkit's first window costs most
// of an owner's start (its classes, settings and theme), so one is made and
// dropped before the owner says it waits; the selection window made when the
// image arrives is then cheap. The image comes as its size (8 bytes) and its
// PNG bytes. An end without an image (the helper had nothing to copy) ends
// the process quietly.
[[noreturn]] void run_waiting_owner(int fd) {
  detach(fd);
  if (!start_toolkit()) ::_exit(1);
  GtkWidget* window = gtk_invisible_new_for_screen(gdk_screen_get_default());
  gtk_widget_realize(window);
  gtk_widget_destroy(window);
  while (::write(fd, &kWaiting, 1) < 0 && errno == EINTR) {
  }
  // The toolkit's loop runs while it waits, so the display's events (the
  // root window's property changes under a window manager) are read as they
  // come instead of piling up for hours.
  Arrival arrival;
  g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), receive_image, &arrival);
  gtk_main();
  if (!arrival.received) ::_exit(0);
  hold_selection(fd, &arrival.offer);
}

// The owner's one-byte answer, or nothing when it ended or kept silent.
std::optional<char> await_report(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, kReadyTimeoutMs);
    if (r < 0 && errno == EINTR) continue;
    char byte = 0;
    if (r > 0 && ::read(fd, &byte, 1) == 1) return byte;
    return std::nullopt;
  }
}

void end_owner(pid_t pid) {
  ::kill(pid, SIGKILL);
  (void)::waitpid(pid, nullptr, 0);
}

Status fork_owner(image::RgbaImage image, std::vector<uint8_t> png) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Err_text("no pipe for the clipboard owner");
  Offer offer{std::move(png), std::move(image), std::nullopt};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return Err_text("the clipboard owner could not be started");
  }
  if (pid == 0) {
    ::close(fds[0]);
    run_owner(fds[1], &offer);
  }
  ::close(fds[1]);
  auto answer = await_report(fds[0]);
  ::close(fds[0]);
  if (answer == kOwned) return {};
  end_owner(pid);
  return Err_text("the clipboard owner did not take the selection");
}

class X11OwnerClipboard final : public ImageClipboard {
 public:
  Status put(image::RgbaImage image, std::vector<uint8_t> png) override {
    return fork_owner(std::move(image), std::move(png));
  }
};

class WaitingOwnerClipboard final : public ImageClipboard {
 public:
  WaitingOwnerClipboard(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~WaitingOwnerClipboard() override { drop(); }

  Status put(image::RgbaImage image, std::vector<uint8_t> png) override {
    if (fd_ >= 0 && await_report(fd_) == kWaiting) {
      const uint64_t size = png.size();
      if (send_all(fd_, std::string_view(reinterpret_cast<const char*>(&size), sizeof size)) &&
          send_all(fd_, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        auto answer = await_report(fd_);
        ::close(fd_);
        fd_ = -1;
        if (answer != kOwned) {
          drop();
          return Err_text("the clipboard owner did not take the selection");
        }
        pid_ = -1;  // it lives on with the selection
        return {};
      }
    }
    // No owner is waiting: start one now.
    drop();
    return fork_owner(std::move(image), std::move(png));
  }

 private:
  void drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) end_owner(pid_);
    pid_ = -1;
  }

  pid_t pid_;
  int fd_;
};

}  // namespace

std::unique_ptr<ImageClipboard> make_x11_owner_clipboard() { return std::make_unique<X11OwnerClipboard>(); }

std::unique_ptr<ImageClipboard> make_waiting_x11_owner_clipboard() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return make_x11_owner_clipboard();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return make_x11_owner_clipboard();
  }
  if (pid == 0) {
    ::close(fds[0]);
    run_waiting_owner(fds[1]);
  }
  ::close(fds[1]);
  return std::make_unique<WaitingOwnerClipboard>(pid, fds[0]);
}

}  // namespace qv::clipboard
