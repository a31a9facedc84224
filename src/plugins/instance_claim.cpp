/*
 * Picks the single-instance channel, the session bus first under Auto and the socket otherwise,
 * and reads this process's command line and working directory for a hand-over.
 */
#include "plugins/instance_claim.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "plugins/gio_util.h"
#include "plugins/instance_channels.h"

namespace qv::plugins {

Claim claim_instance(const std::string& id, const Handover& mine, HandoverFn on_handover, Channel channel) {
  if (channel == Channel::Auto) {
    auto bus = session_bus();
    if (bus.ok()) {
      Claim claim = claim_on_bus(*bus, id, mine, on_handover);
      // claim_on_bus takes its own reference, so ours is dropped here.
      g_object_unref(*bus);
      return claim;
    }
  }
  return claim_on_socket(id, mine, std::move(on_handover));
}

Handover this_process() {
  Handover h;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    h.argv.push_back(all.substr(start, end - start));
    // Arguments are separated by NUL; the trailing NUL ends the loop without adding an empty
    // argument.
    start = end + 1;
  }
  std::error_code ec;
  h.cwd = std::filesystem::current_path(ec).string();
  return h;
}

}  // namespace qv::plugins
