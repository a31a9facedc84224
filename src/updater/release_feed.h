#pragma once
// The release feed: one JSON document naming the latest release, its notes,
// its date and, per platform, where the program file is and its signature.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace qv::updater {

inline constexpr const char* kFeedPlatform = "linux-x86_64";

struct ReleaseFeed {
  std::string version;
  std::string notes;     // may be empty
  std::string pub_date;  // may be empty
  std::string url;       // https only
  std::string signature; // Base64 of the detached signature file
  Json raw;
};

// Errors name what is wrong ("The release feed ...").
Result<ReleaseFeed> parse_release_feed(std::string_view body);

}  // namespace qv::updater
