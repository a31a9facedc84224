/*
 * Parses the release feed with the strict JSON parser. listed tells the parser which keys each
 * object path may hold. The version must parse as a version and loses a leading "v". Notes and
 * date are optional text. The entry for kFeedPlatform must have an https url and a non-empty
 * signature. The parsed document is kept in raw.
 */
#include "updater/release_feed.h"

#include "updater/version_order.h"
#include "upload/strict_json.h"

namespace qv::updater {
namespace {

// The path of this platform's entry, "/platforms/linux-x86_64".
const std::string kPlatformPath = std::string("/platforms/") + kFeedPlatform;

bool listed(std::string_view path, std::string_view key) {
  // The empty path is the top-level object. At "/platforms" only this platform's key is listed,
  // and any path not named here lists nothing.
  if (path.empty()) return key == "version" || key == "notes" || key == "pub_date" || key == "platforms";
  if (path == "/platforms") return key == kFeedPlatform;
  if (path == kPlatformPath) return key == "url" || key == "signature";
  return false;
}

Result<std::string> text_field(const Json& object, const char* key, bool required, const std::string& where) {
  auto it = object.find(key);
  // A null value is treated like a missing one, so optional fields become empty text.
  if (it == object.end() || it->is_null()) {
    // where prefixes the key, giving messages such as "The release feed has no linux-x86_64 url".
    if (required) return Err{"The release feed has no " + where + key};
    return std::string();
  }
  if (!it->is_string()) return Err{"The release feed's " + where + key + " is not text"};
  return it->get<std::string>();
}

}  // namespace

Result<ReleaseFeed> parse_release_feed(std::string_view body) {
  auto json = upload::parse_strict_json(body, listed);
  if (!json) return Err{std::string("The release feed is not valid JSON")};
  if (!json->is_object()) return Err{std::string("The release feed is not a JSON object")};
  ReleaseFeed feed;
  auto version = text_field(*json, "version", true, "");
  if (!version.ok()) return Err{version.error()};
  feed.version = *version;
  // The version is checked as the feed spells it, before any leading "v" is removed.
  if (!parse_version(feed.version)) return Err{"The release feed's version is not a version: " + feed.version};
  // The leading "v" some feeds carry is no part of the version itself.
  if (feed.version[0] == 'v') feed.version.erase(0, 1);
  auto notes = text_field(*json, "notes", false, "");
  auto date = text_field(*json, "pub_date", false, "");
  // Both fields are read first, but an error in the notes is reported before one in the date.
  if (!notes.ok()) return Err{notes.error()};
  if (!date.ok()) return Err{date.error()};
  feed.notes = *notes;
  feed.pub_date = *date;

  auto platforms = json->find("platforms");
  // A missing "platforms", one that is not an object, and one lacking this platform or whose entry
  // is not an object all give the same message.
  if (platforms == json->end() || !platforms->is_object() || !platforms->contains(kFeedPlatform) ||
      !(*platforms)[kFeedPlatform].is_object())
    return Err{std::string("The release feed offers no download for ") + kFeedPlatform};
  const Json& platform = (*platforms)[kFeedPlatform];
  const std::string where = std::string(kFeedPlatform) + " ";
  auto url = text_field(platform, "url", true, where);
  auto signature = text_field(platform, "signature", true, where);
  if (!url.ok()) return Err{url.error()};
  if (!signature.ok()) return Err{signature.error()};
  if (url->rfind("https://", 0) != 0) return Err{"The release feed's download is not an https address: " + *url};
  if (signature->empty()) return Err{"The release feed's " + where + "signature is empty"};
  feed.url = *url;
  feed.signature = *signature;
  // The whole document is kept after the fields are copied out.
  feed.raw = std::move(*json);
  return feed;
}

}  // namespace qv::updater
