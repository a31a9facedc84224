#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build) and
// their precedence, for deciding whether a release is newer than ours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::updater {

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
};

// A leading "v" is accepted; build metadata ("+...") is read and ignored.
std::optional<Version> parse_version(std::string_view text);

// <0, 0 or >0 by semantic-version precedence.
int compare_versions(const Version& a, const Version& b);

// True only when both parse and offered ranks strictly above current.
bool is_newer(std::string_view offered, std::string_view current);

}  // namespace qv::updater
