/*
 * Fills in the clipboard services a context leaves empty and creates the process's context. By
 * default a helper child is started by running this executable again through `/proc/self/exe`.
 * With `use_helper_spare`, both the spawn and prepare services share one `HelperSpare`: prepare
 * gets a child ready ahead of time, and spawn uses that child when it matches the command line.
 */
#include "clipboard/clipboard_context.h"

#include "clipboard/helper_args.h"
#include "clipboard/helper_spare.h"
#include "platform/paths.h"

namespace qv::clipboard {
namespace {

// exec through /proc/self/exe starts exactly the image that is running, even
// when the file on disk was replaced since.
constexpr const char* kSelfImage = "/proc/self/exe";

// Builds the helper's command line from the running executable's path. It first asks the spare for
// a ready child with exactly that command line, and starts a fresh child only when the spare has
// none.
Result<HelperChildPtr, Category> spawn_from_command_line(const HelperLaunch& launch, Clock& clock, HelperSpare* spare) {
  auto program = running_executable_path();
  // Without a known executable path no command line can be built, so the start fails as
  // `SpawnFailed`.
  if (!program) return Err{Category::SpawnFailed};
  auto argv = helper_command_line(*program, launch.operation_id, launch.png_path.string(), launch.identity,
                                  launch.require_acknowledged_owner);
  if (spare) {
    if (auto ready = spare->take(argv, launch.operation_id, clock)) return std::move(*ready);
  }
  return spawn_helper_process(kSelfImage, argv, launch.operation_id, clock);
}

}  // namespace

void use_process_defaults(ClipboardServices& services) {
  if (!services.temp_dir) {
    // An error from the private temporary directory is turned into "no directory".
    services.temp_dir = []() -> std::optional<std::filesystem::path> {
      auto dir = platform::private_temp_dir();
      if (!dir.ok()) return std::nullopt;
      return *dir;
    };
  }
  if (!services.spawn) {
    // Copies the clock pointer now, so the spawn closure keeps using this clock even if
    // `services.clock` changes later.
    Clock* clock = services.clock;
    services.spawn = [clock](const HelperLaunch& launch) { return spawn_from_command_line(launch, *clock, nullptr); };
  }
}

void use_helper_spare(ClipboardServices& services) {
  Clock* clock = services.clock;
  auto spare = std::make_shared<HelperSpare>();
  // Replaces any existing spawn and prepare services. Both closures share the same spare.
  services.spawn = [clock, spare](const HelperLaunch& launch) {
    return spawn_from_command_line(launch, *clock, spare.get());
  };
  services.prepare = [spare] {
    // A failed prepare is ignored, and without an executable path nothing is prepared.
    if (auto program = running_executable_path()) (void)spare->prepare(*program);
  };
}

void prepare_clipboard_helper(ClipboardContext& ctx) {
  if (ctx.services.prepare) ctx.services.prepare();
}

ClipboardContext& process_clipboard() {
  // Created once on first use and never deleted, so the reference stays valid while static objects
  // are being destroyed.
  static ClipboardContext* context = [] {
    auto* c = new ClipboardContext();
    use_process_defaults(c->services);
    return c;
  }();
  return *context;
}

}  // namespace qv::clipboard
