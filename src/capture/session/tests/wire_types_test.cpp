/*
 * Pins the JSON wire forms of the capture types. It covers how command::read_json accepts
 * enumerations, PixelRect and continuations in several shapes, the exact error text for malformed
 * input, and how leases, release outcomes and the quick-markup session view are written.
 */
#include <gtest/gtest.h>

#include "capture/session/capture_session.h"
#include "capture/session/capture_types.h"

namespace qv::capture {
namespace {

// Returns the reader's error message, or an empty string after flagging a failure when the input
// unexpectedly parses. The EXPECT_NE checks against "" then fail as well.
template <class T>
std::string read_error(const char* json) {
  auto r = command::read_json<T>(Json::parse(json));
  EXPECT_FALSE(r.ok()) << json;
  return r.ok() ? std::string() : r.error();
}

TEST(WireTypes, EnumerationsReadFromNameOrSingleKeyObject) {
  // An enumeration reads either as its camelCase name or as an object with that name as its only
  // key and a null value.
  EXPECT_EQ(*command::read_json<DeliveryOutcome>(Json::parse(R"("deliveryFailed")")), DeliveryOutcome::DeliveryFailed);
  EXPECT_EQ(*command::read_json<DeliveryOutcome>(Json::parse(R"({"delivered":null})")), DeliveryOutcome::Delivered);
  EXPECT_EQ(*command::read_json<CapturePhase>(Json::parse(R"({"pendingIndeterminate":null})")),
            CapturePhase::PendingIndeterminate);
  EXPECT_EQ(*command::read_json<MarkupCompletionKind>(Json::parse(R"("save")")), MarkupCompletionKind::Save);
  // Names are case-sensitive, and the error lists all accepted names in order.
  EXPECT_EQ(read_error<DeliveryOutcome>(R"("Delivered")"),
            "unknown variant `Delivered`, expected one of `delivered`, `deliveryFailed`, `startupFailed`, "
            "`permissionDenied`");
  // A non-null value or a second key is refused.
  EXPECT_NE(read_error<DeliveryOutcome>(R"({"delivered":1})"), "");
  EXPECT_NE(read_error<DeliveryOutcome>(R"({"delivered":null,"startupFailed":null})"), "");
  // A bare number is not accepted as an action.
  EXPECT_NE(read_error<CaptureAction>("3"), "");
  // LegacyCaptureAction has no markup variant.
  EXPECT_NE(read_error<LegacyCaptureAction>(R"("markup")").find("unknown variant `markup`"), std::string::npos);
}

TEST(WireTypes, PixelRectReadsArrayOrObject) {
  // The array form is ordered x, y, width, height. The object form ignores key order and unknown
  // keys.
  EXPECT_EQ(*command::read_json<PixelRect>(Json::parse("[1,2,3,4]")), (PixelRect{1, 2, 3, 4}));
  EXPECT_EQ(*command::read_json<PixelRect>(Json::parse(R"({"height":4,"x":1,"extra":true,"width":3,"y":2})")),
            (PixelRect{1, 2, 3, 4}));
  // Too few and too many array elements give different messages.
  EXPECT_EQ(read_error<PixelRect>("[1,2,3]"), "invalid length 3, expected struct PixelRect with 4 elements");
  EXPECT_EQ(read_error<PixelRect>("[1,2,3,4,5]"), "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(read_error<PixelRect>(R"({"x":1,"y":2,"width":3})"), "missing field `height`");
  EXPECT_EQ(read_error<PixelRect>(R"("r")"), "invalid type: string \"r\", expected struct PixelRect");
  // Each field must be an unsigned 32-bit integer, so negatives and fractions are refused.
  EXPECT_EQ(read_error<PixelRect>(R"({"x":-1,"y":2,"width":3,"height":4})"),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_error<PixelRect>("[0,0,1.5,1]"), "invalid type: floating point `1.5`, expected u32");
}

TEST(WireTypes, ContinuationsReadBothShapesAndWriteLowerCaseIds) {
  // UUIDs are accepted braced, urn-prefixed, uppercase or unhyphenated. They are written back in
  // lowercase hyphenated form, with keys in requestId, sessionId, action order whatever the input
  // order.
  auto c = command::read_json<CaptureContinuation>(Json::parse(
      R"({"action":"markup","sessionId":"{00000000-0000-4000-8000-0000000000B2}","requestId":"urn:uuid:67E55044-10B1-426F-9247-BB680E5FE0C8"})"));
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(to_json(*c).dump(),
            R"({"requestId":"67e55044-10b1-426f-9247-bb680e5fe0c8","sessionId":"00000000-0000-4000-8000-0000000000b2","action":"markup"})");
  // The legacy continuation also reads as a [requestId, sessionId, action] array.
  auto l = command::read_json<LegacyCaptureContinuation>(
      Json::parse(R"(["67e5504410b1426f9247bb680e5fe0c8","00000000-0000-4000-8000-0000000000b2","gif"])"));
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(l->action, LegacyCaptureAction::Gif);
  EXPECT_EQ(read_error<LegacyCaptureContinuation>("[1]"),
            "invalid length 1, expected struct LegacyCaptureContinuation with 3 elements");
  EXPECT_EQ(read_error<CaptureContinuation>("7"), "invalid type: integer `7`, expected struct CaptureContinuation");
  // CaptureContinuation accepts the array shape too, and reports a non-string id element.
  EXPECT_EQ(read_error<CaptureContinuation>(R"([5,"x","screen"])"),
            "invalid type: integer `5`, expected a formatted UUID string");
}

TEST(WireTypes, LeaseReleaseAndViewWriters) {
  CaptureLease lease{std::nullopt, Uuid(), Uuid(), CapturePhase::Selecting, CaptureAction::Region};
  auto nil = std::string("00000000-0000-0000-0000-000000000000");
  // The written key order differs from the constructor's argument order, and an absent label is
  // written as null.
  EXPECT_EQ(to_json(lease).dump(), R"({"requestId":")" + nil + R"(","sessionId":")" + nil +
                                        R"(","action":"region","phase":"selecting","activeWindowLabel":null})");
  EXPECT_EQ(to_json(ReleaseOutcome::released()).dump(), R"({"status":"released"})");
  // A pending outcome carries the status pendingIndeterminate.
  EXPECT_EQ(to_json(ReleaseOutcome::pending(lease))["status"], "pendingIndeterminate");
  QuickMarkupSessionView view{Uuid(), {137, 80, 0, 255}, {4, 2}, std::nullopt, "region-overlay-0"};
  // The PNG bytes are written as a JSON number array, and an absent crop as null.
  EXPECT_EQ(shell::join_byte_arrays(session_view_reply(view)), R"({"sessionId":")" + nil +
                                         R"(","png":[137,80,0,255],"sourceBounds":{"width":4,"height":2},"crop":null,"activeWindowLabel":"region-overlay-0"})");
}

TEST(WireTypes, SessionViewTextCarriesEveryByteValueAndEscapesTheLabel) {
  QuickMarkupSessionView view{Uuid::random(), {}, {3840, 2160}, PixelRect{1, 2, 30, 40}, std::nullopt};
  // The values i*7 truncated to a byte hit every value from 0 to 255 twice, because 7 is coprime
  // with 256. For example, i=37 gives 259, which becomes 3.
  for (int i = 0; i < 512; ++i) view.png.push_back(uint8_t(i * 7));
  auto parsed = Json::parse(shell::join_byte_arrays(session_view_reply(view)));
  EXPECT_EQ(parsed["png"].get<std::vector<uint8_t>>(), view.png);
  EXPECT_EQ(parsed["crop"], Json::parse(R"({"x":1,"y":2,"width":30,"height":40})"));
  EXPECT_TRUE(parsed["activeWindowLabel"].is_null());
  std::vector<std::string> keys;
  for (auto& [k, v] : parsed.items()) keys.push_back(k);
  // The reply's keys must appear in exactly this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "png", "sourceBounds", "crop", "activeWindowLabel"}));

  // An empty PNG becomes [], and a quote and newline in the label must survive the round trip.
  view.png.clear();
  view.active_window_label = "a\"b\n";
  parsed = Json::parse(shell::join_byte_arrays(session_view_reply(view)));
  EXPECT_EQ(parsed["png"], Json::array());
  EXPECT_EQ(parsed["activeWindowLabel"], "a\"b\n");
}

}  // namespace
}  // namespace qv::capture
