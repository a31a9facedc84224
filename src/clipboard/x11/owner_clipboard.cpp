#include "clipboard/x11/owner_clipboard.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "clipboard/bitmap.h"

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

enum TargetInfo : guint { kPng = 0, kBitmap = 1 };

struct Offer {
  image::RgbaImage image;
  std::vector<uint8_t> png;
  std::optional<std::vector<uint8_t>> bitmap;  // built on the first request
};

void serve(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  auto* offer = static_cast<Offer*>(data);
  if (info == kPng) {
    gtk_selection_data_set(selection, gdk_atom_intern_static_string("image/png"), 8, offer->png.data(),
                           gint(offer->png.size()));
    return;
  }
  if (!offer->bitmap) offer->bitmap = encode_bitmap_v5(offer->image);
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

// Keeps nothing of the helper's: its standard output is the core's report
// pipe and must reach end of file when the helper exits.
void detach(int report_fd) {
  (void)::setsid();
  (void)::prctl(PR_SET_NAME, "quorvane-owner");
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

[[noreturn]] void run_owner(int report_fd, Offer* offer) {
  detach(report_fd);
  // Nothing of the owner is shown: connecting to the accessibility bus would
  // only delay the moment the selection is held.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  if (!gtk_init_check(nullptr, nullptr)) {
    report(report_fd, kFailed);
    ::_exit(1);
  }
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

class X11OwnerClipboard final : public ImageClipboard {
 public:
  Status put(image::RgbaImage image, std::vector<uint8_t> png) override {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Err_text("no pipe for the clipboard owner");
    Offer offer{std::move(image), std::move(png), std::nullopt};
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
    char byte = 0;
    bool answered = false;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
      int r = ::poll(&p, 1, kReadyTimeoutMs);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0) answered = ::read(fds[0], &byte, 1) == 1;
      break;
    }
    ::close(fds[0]);
    if (answered && byte == kOwned) return {};
    ::kill(pid, SIGKILL);
    (void)::waitpid(pid, nullptr, 0);
    return Err_text("the clipboard owner did not take the selection");
  }
};

}  // namespace

std::unique_ptr<ImageClipboard> make_x11_owner_clipboard() { return std::make_unique<X11OwnerClipboard>(); }

}  // namespace qv::clipboard
