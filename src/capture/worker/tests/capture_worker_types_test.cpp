/*
 * Tests the text forms of `CaptureWorkerError`, the mapping from action names to worker kinds,
 * `CaptureFamily` equality, and how `bounded_worker_message` cuts long texts at a UTF-8 character
 * boundary.
 */
#include "capture/worker/capture_worker_types.h"

#include <gtest/gtest.h>

#include "capture/worker/worker_message.h"

namespace qv::capture {
namespace {

// The id is parsed from uppercase hex, but every expected text shows it in lowercase.
const CaptureWorkerId kId = *Uuid::parse("67E55044-10B1-426F-9247-BB680E5FE0C8");

TEST(CaptureWorkerError, TextForms) {
  struct Case {
    CaptureWorkerError error;
    std::string text;
  };
  // A family prints as `window-thumbnail-<n>`, `window-list`, or the bare kind name when it comes
  // from `of_kind`.
  const Case cases[] = {
      {CaptureWorkerError::admission_closed(), "capture admission is closed"},
      {CaptureWorkerError::family_busy(CaptureFamily::window_thumbnail(77), kId),
       "capture family window-thumbnail-77 is busy (67e55044-10b1-426f-9247-bb680e5fe0c8)"},
      {CaptureWorkerError::family_busy(CaptureFamily::of_kind(CaptureWorkerKind::Region), kId),
       "capture family Region is busy (67e55044-10b1-426f-9247-bb680e5fe0c8)"},
      {CaptureWorkerError::family_busy(CaptureFamily::window_list(), kId),
       "capture family window-list is busy (67e55044-10b1-426f-9247-bb680e5fe0c8)"},
      {CaptureWorkerError::unknown_worker(kId), "unknown capture worker 67e55044-10b1-426f-9247-bb680e5fe0c8"},
      {CaptureWorkerError::worker_joining(kId), "capture worker 67e55044-10b1-426f-9247-bb680e5fe0c8 is joining"},
      {CaptureWorkerError::capacity_reached(256), "capture worker capacity reached (256)"},
      {CaptureWorkerError::start_gate_failed(kId),
       "capture worker 67e55044-10b1-426f-9247-bb680e5fe0c8 could not pass its start gate"},
      {CaptureWorkerError::runtime_poisoned(), "capture runtime is poisoned"},
      {CaptureWorkerError::supervisor_poisoned(), "capture supervisor is poisoned"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

TEST(CaptureWorkerKind, ActionsMapToTheKindOfTheSameName) {
  EXPECT_EQ(worker_kind_for_action("region"), CaptureWorkerKind::Region);
  EXPECT_EQ(worker_kind_for_action("window"), CaptureWorkerKind::Window);
  EXPECT_EQ(worker_kind_for_action("markup"), CaptureWorkerKind::Markup);
  // Matching is case-sensitive, so "Region" with a capital letter maps to no kind.
  EXPECT_EQ(worker_kind_for_action("Region"), std::nullopt);
  EXPECT_EQ(worker_kind_for_action("other"), std::nullopt);
  EXPECT_EQ(to_string(CaptureWorkerKind::Translate), "Translate");
}

TEST(CaptureFamily, EqualityCoversVariantAndPayload) {
  EXPECT_EQ(CaptureFamily::window_thumbnail(3), CaptureFamily::window_thumbnail(3));
  EXPECT_NE(CaptureFamily::window_thumbnail(3), CaptureFamily::window_thumbnail(4));
  // `window_list` is its own variant and does not equal any kind family, not even `Other`.
  EXPECT_NE(CaptureFamily::window_list(), CaptureFamily::of_kind(CaptureWorkerKind::Other));
  EXPECT_NE(CaptureFamily::of_kind(CaptureWorkerKind::Gif), CaptureFamily::of_kind(CaptureWorkerKind::Scroll));
}

TEST(BoundedWorkerMessage, CutsAtACharacterBoundaryAtOrBelow1024Bytes) {
  EXPECT_EQ(bounded_worker_message(std::nullopt), std::nullopt);

  std::string exact(1024, 'a');
  // The limit is inclusive: a text of exactly 1024 bytes comes back unchanged.
  EXPECT_EQ(bounded_worker_message(exact), exact);

  // "€" (three bytes) at bytes 1022..1024 of a 3000-byte text.
  std::string split = std::string(1022, 'a') + "\xE2\x82\xAC" + std::string(3000 - 1025, 'b');
  ASSERT_EQ(split.size(), 3000u);
  // Bytes 1022 to 1024 are E2, 82 and AC. The cut starts at 1024 (AC, a continuation byte), steps
  // back to 1023 (82, also a continuation byte) and stops at 1022 (E2, a lead byte), so 1022 bytes
  // are kept.
  EXPECT_EQ(bounded_worker_message(split), std::string(1022, 'a'));

  // A four-byte character ending exactly at byte 1023 stays whole.
  std::string fits = std::string(1020, 'a') + "\xF0\x9F\x98\x80" + "tail";
  // The four-byte character fills bytes 1020 to 1023, and byte 1024 is 't', not a continuation
  // byte, so the cut stays at 1024.
  EXPECT_EQ(bounded_worker_message(fits), fits.substr(0, 1024));
}

}  // namespace
}  // namespace qv::capture
