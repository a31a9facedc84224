#include "clipboard/clipboard_context.h"

#include "clipboard/helper_args.h"
#include "platform/paths.h"

namespace qv::clipboard {
namespace {

// exec through /proc/self/exe starts exactly the image that is running, even
// when the file on disk was replaced since.
constexpr const char* kSelfImage = "/proc/self/exe";

}  // namespace

void use_process_defaults(ClipboardServices& services) {
  if (!services.temp_dir) {
    services.temp_dir = []() -> std::optional<std::filesystem::path> {
      auto dir = platform::private_temp_dir();
      if (!dir.ok()) return std::nullopt;
      return *dir;
    };
  }
  if (!services.spawn) {
    Clock* clock = services.clock;
    services.spawn = [clock](const HelperLaunch& launch) -> Result<HelperChildPtr, Category> {
      auto program = running_executable_path();
      if (!program) return Err{Category::SpawnFailed};
      auto argv = helper_command_line(*program, launch.operation_id, launch.png_path.string(), launch.identity,
                                      launch.require_acknowledged_owner);
      return spawn_helper_process(kSelfImage, argv, launch.operation_id, *clock);
    };
  }
}

ClipboardContext& process_clipboard() {
  static ClipboardContext* context = [] {
    auto* c = new ClipboardContext();
    use_process_defaults(c->services);
    return c;
  }();
  return *context;
}

}  // namespace qv::clipboard
