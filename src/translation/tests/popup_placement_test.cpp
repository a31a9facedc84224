// Where the popup opens on made-up screens.
#include <gtest/gtest.h>

#include "translation/popup_placement.h"

namespace qv::translation {
namespace {

// Builds a monitor record that is not primary and has scale 1 unless told otherwise.
screenshot::MonitorInfo monitor(uint32_t id, int32_t x, int32_t y, uint32_t w, uint32_t h, bool primary = false,
                                double scale = 1.0) {
  screenshot::MonitorInfo m;
  m.id = id;
  m.x = x;
  m.y = y;
  m.width = w;
  m.height = h;
  m.is_primary = primary;
  m.scale_factor = scale;
  return m;
}

// One placement input together with its expected geometry.
struct Case {
  const char* name;
  PopupRegion region;
  PopupMemory memory;
  PopupScreen screen;
  PopupGeometry expected;
};

TEST(PopupPlacement, Examples) {
  // A screen is its monitors, a cursor monitor id and a primary scale; one has the cursor on
  // monitor 1 and two has it on monitor 2.
  const PopupScreen one{{monitor(1, 0, 0, 1920, 1080, true)}, 1, std::nullopt};
  const PopupScreen two{{monitor(1, 0, 0, 1920, 1080, true), monitor(2, 1920, 0, 1280, 1024)}, 2, std::nullopt};
  const PopupScreen none{{}, std::nullopt, std::nullopt};
  // Worked cases: the scaled monitor is 1920 by 1080 logical, so x = 100 + 200 − 220 = 80 and y =
  // 200 + 200 + 12 = 412. Centring on monitor 2 gives x = 1920 + (1280 − 440) / 2 and y = (1024 −
  // 450) / 2 = 287. The point 1000, 2000 is equally far from both monitors, so monitor 1 is kept
  // and the point is clamped to 552, 542. A remembered 1000 by 100 becomes 800 by 200, and the
  // small monitor shrinks the popup to 384 by 284.
  Case cases[] = {
      {"below the region", {100, 200, 300, 50}, {}, one, {{30, 262}, {440, 450}}},
      {"above when below does not fit", {100, 900, 300, 100}, {}, one, {{30, 438}, {440, 450}}},
      {"at the bottom when neither fits", {0, 100, 300, 900}, {}, one, {{8, 622}, {440, 450}}},
      {"scaled monitor", {150, 300, 600, 300}, {}, {{monitor(1, 0, 0, 2880, 1620, true, 1.5)}, {}, {}},
       {{80, 412}, {440, 450}}},
      {"unusable factor takes the primary's", {150, 300, 600, 300}, {},
       {{monitor(1, 0, 0, 2880, 1620, true, 0.0)}, {}, 1.5}, {{80, 412}, {440, 450}}},
      {"region on the second monitor", {2000, 100, 200, 100}, {}, two, {{1920 + 8, 212}, {440, 450}}},
      {"remembered position", {100, 200, 300, 50}, {shell::LogicalPosition{500, 300}, {}}, one, {{500, 300}, {440, 450}}},
      {"remembered position clamped", {100, 200, 300, 50}, {shell::LogicalPosition{1700, 900}, {}}, one,
       {{1472, 622}, {440, 450}}},
      {"no region: centred under the cursor", {}, {shell::LogicalPosition{500, 300}, {}}, two,
       {{1920 + 420, 287}, {440, 450}}},
      {"no region, cursor unknown: primary", {}, {}, {two.monitors, std::nullopt, std::nullopt},
       {{740, 315}, {440, 450}}},
      {"detached monitor: nearest one", {1, 1, 1, 1}, {shell::LogicalPosition{4000, 100}, {}}, two,
       {{1920 + 1280 - 440 - 8, 100}, {440, 450}}},
      {"detached, equal distances: earlier", {1, 1, 1, 1}, {shell::LogicalPosition{1000, 2000}, {}},
       {{monitor(1, 0, 0, 1000, 1000), monitor(2, 1000, 0, 1000, 1000)}, {}, {}}, {{552, 542}, {440, 450}}},
      {"remembered size clamped", {100, 200, 300, 50}, {{}, shell::LogicalSize{1000, 100}}, one, {{8, 262}, {800, 200}}},
      {"small monitor", {10, 10, 10, 10}, {}, {{monitor(1, 0, 0, 400, 300, true)}, {}, {}}, {{8, 8}, {384, 284}}},
      {"no monitors, region", {100, 200, 300, 50}, {}, none, {{40, 40}, {440, 450}}},
      {"no monitors, no region", {}, {}, none, {{40, 40}, {440, 450}}},
      {"no monitors, remembered", {1, 2, 3, 4}, {shell::LogicalPosition{-50, 5000}, {}}, none, {{-50, 5000}, {440, 450}}},
  };
  // Each field is compared on its own, with the case name added to any failure message.
  for (const auto& c : cases) {
    auto g = place_popup(c.region, c.memory, c.screen);
    EXPECT_DOUBLE_EQ(g.position.x, c.expected.position.x) << c.name;
    EXPECT_DOUBLE_EQ(g.position.y, c.expected.position.y) << c.name;
    EXPECT_DOUBLE_EQ(g.size.width, c.expected.size.width) << c.name;
    EXPECT_DOUBLE_EQ(g.size.height, c.expected.size.height) << c.name;
  }
}

}  // namespace
}  // namespace qv::translation
