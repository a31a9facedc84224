/*
 * Ties the signature's trusted comment to the offered update. The comment's "version:" field must
 * equal the feed's version and be newer than the running version, so a signature made for another
 * or an older release is refused.
 */
#include "updater/signed_version.h"

#include <optional>
#include <string>

#include "updater/version_order.h"

namespace qv::updater {
namespace {

// Fields are split at single spaces or tabs, and the first field starting with "version:" wins.
// For "timestamp:1 file:x version:2.3.0" the result is "2.3.0". Repeated separators give empty
// fields, which simply do not match.
std::optional<std::string_view> version_field(std::string_view comment) {
  constexpr std::string_view kKey = "version:";
  while (!comment.empty()) {
    size_t end = comment.find_first_of(" \t");
    std::string_view field = comment.substr(0, end);
    if (field.rfind(kKey, 0) == 0) return field.substr(kKey.size());
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

Status check_signed_version(const Signature& sig, std::string_view offered, std::string_view current) {
  auto named = version_field(sig.trusted_comment);
  if (!named) return Err{std::string("The update's signature names no version")};
  auto a = parse_version(*named), b = parse_version(offered);
  // The comparison is between parsed versions, so a mismatch is decided by compare_versions rather
  // than by the raw text.
  if (!a || !b || compare_versions(*a, *b) != 0)
    return Err{"The update's signature is for version " + std::string(*named) + ", not the offered " +
               std::string(offered)};
  // Newness is judged on the signed version, not on the feed's text.
  if (!is_newer(*named, current))
    return Err{"The signed version " + std::string(*named) + " is not newer than the running " + std::string(current)};
  return {};
}

}  // namespace qv::updater
