#pragma once
// Streams the offered program into its staged file, hashing as it goes, so
// a large download never sits in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "net/http_client.h"
#include "updater/minisign.h"
#include "updater/staged_update.h"

namespace qv::updater {

struct DownloadEvents {
  std::function<void(std::optional<uint64_t> length)> started;
  std::function<void(uint64_t chunk_length)> progress;
};

struct Downloaded {
  Digest digest{};
  uint64_t size = 0;
};

// Events and done run on the network thread; done runs exactly once, after
// the last progress event. file must outlive done.
void download_update(net::Client& client, const std::string& url, StagedUpdate& file, uint64_t max_bytes,
                     DownloadEvents events, std::function<void(Result<Downloaded>)> done);

}  // namespace qv::updater
