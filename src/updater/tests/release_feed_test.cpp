/*
 * Tests parse_release_feed. A well-formed feed yields the version without its leading "v", the
 * notes, the date, and the linux-x86_64 url and signature, and keeps the raw JSON. Each malformed
 * feed yields exactly one error text.
 */
#include <gtest/gtest.h>

#include "updater/release_feed.h"

namespace qv::updater {
namespace {

TEST(ReleaseFeed, ReadsTheLatestReleaseAndItsLinuxDownload) {
  // The Windows entry and the unknown "extra" key are ignored. Notes keep their newline and markup
  // unchanged.
  auto feed = parse_release_feed(R"({"version": "v1.27.0", "notes": "Fixes\n<b>bold</b>",
    "pub_date": "2026-12-01T10:00:00Z", "extra": 1,
    "platforms": {"windows-x86_64": {"url": "https://x/a.exe", "signature": "s"},
                  "linux-x86_64": {"url": "https://x/quorvane", "signature": "c2ln"}}})");
  ASSERT_TRUE(feed.ok()) << feed.error();
  // "v1.27.0" in the feed comes back as "1.27.0".
  EXPECT_EQ(feed->version, "1.27.0");
  EXPECT_EQ(feed->notes, "Fixes\n<b>bold</b>");
  EXPECT_EQ(feed->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(feed->url, "https://x/quorvane");
  EXPECT_EQ(feed->signature, "c2ln");
  EXPECT_EQ(feed->raw["extra"], 1);

  // A feed without notes still parses, and its notes are empty text.
  auto bare = parse_release_feed(R"({"version": "1.27.0", "platforms": {"linux-x86_64": {"url": "https://x/q", "signature": "s"}}})");
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->notes, "");
}

TEST(ReleaseFeed, AMalformedFeedIsAClearError) {
  // A valid platforms fragment is shared by the cases, so each one fails only on the field it
  // breaks.
  const std::string linux = R"("platforms": {"linux-x86_64": {"url": "https://x/q", "signature": "s"}})";
  struct Case {
    std::string body;
    const char* error;
  };
  const Case cases[] = {
      {"", "The release feed is not valid JSON"},
      {"<html>", "The release feed is not valid JSON"},
      {R"({"version": "1.27.0", "version": "9.0.0", )" + linux + "}", "The release feed is not valid JSON"},
      {"[1]", "The release feed is not a JSON object"},
      {"{" + linux + "}", "The release feed has no version"},
      {R"({"version": 127, )" + linux + "}", "The release feed's version is not text"},
      {R"({"version": "latest", )" + linux + "}", "The release feed's version is not a version: latest"},
      {R"({"version": "1.27.0", "notes": ["a"], )" + linux + "}", "The release feed's notes is not text"},
      {R"({"version": "1.27.0"})", "The release feed offers no download for linux-x86_64"},
      {R"({"version": "1.27.0", "platforms": {"darwin-aarch64": {}}})",
       "The release feed offers no download for linux-x86_64"},
      {R"({"version": "1.27.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
       "The release feed has no linux-x86_64 url"},
      {R"({"version": "1.27.0", "platforms": {"linux-x86_64": {"url": "http://x/q", "signature": "s"}}})",
       "The release feed's download is not an https address: http://x/q"},
      {R"({"version": "1.27.0", "platforms": {"linux-x86_64": {"url": "https://x/q", "signature": ""}}})",
       "The release feed's linux-x86_64 signature is empty"},
  };
  for (const auto& c : cases) {
    auto feed = parse_release_feed(c.body);
    // ASSERT stops the loop before error() could be read from a successful result.
    ASSERT_FALSE(feed.ok()) << c.body;
    EXPECT_EQ(feed.error(), c.error) << c.body;
  }
}

}  // namespace
}  // namespace qv::updater
