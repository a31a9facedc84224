/*
 * Checks that the entry page is embedded, found only by its exact relative path and served as
 * HTML. Also checks that content types follow the last extension regardless of letter case.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>

namespace qv::assets {
namespace {

TEST(Assets, TheEntryPageIsEmbeddedAsHtml) {
  auto index = find("index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
  std::string_view text(reinterpret_cast<const char*>(index->bytes.data()), index->bytes.size());
  EXPECT_NE(text.find("<html"), std::string_view::npos);
  EXPECT_FALSE(find("missing.html"));
  EXPECT_FALSE(find("/index.html"));
  // A strict less-than between neighbours also rules out duplicate paths, which find's binary
  // search relies on.
  for (std::size_t i = 1; i < all().size(); ++i) EXPECT_LT(all()[i - 1].path, all()[i].path);
}

TEST(Assets, ContentTypesFollowTheExtension) {
  // Each case pairs a path with its expected type; a name without an extension, such as "LICENSE",
  // falls back to octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"assets/app.wasm", "application/wasm"},     {"a/b/index-4f3a.js", "text/javascript; charset=utf-8"},
      {"style.CSS", "text/css; charset=utf-8"},    {"app-icon.png", "image/png"},
      {"screen-capture.aif", "audio/aiff"},        {"eng.traineddata.gz", "application/gzip"},
      {"font.woff2", "font/woff2"},                {"LICENSE", "application/octet-stream"},
      {"dir.d/noext", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace qv::assets
