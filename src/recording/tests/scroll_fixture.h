/*
 * Builds a scrolling capture whose fake screen cuts views out of a 400-row noise document at a row
 * offset the test sets, wired to a real worker registry, a coordinator holding a capturing
 * session, and a fresh temporary folder. The start, stop, cancel and status helpers all pass the
 * fixture's one continuation, so tests only choose phases and regions. Scrolling sets the offset,
 * then waits for the loop to keep a new frame; emitted events are collected under a mutex for
 * later inspection.
 */
#pragma once
// A scrolling capture over a fake screen that shows a noise document the
// test scrolls, with its own worker registry, coordinator and temporary
// folder.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "capture/session/capture_session.h"
#include "capture/session/worker_binding.h"
#include "capture/worker/registry_worker_ledger.h"
#include "platform/fake/screen_fake.h"
#include "recording/scroll_capture.h"
#include "recording/scroll_stitch.h"
#include "recording/tests/stitch_fixture.h"
#include "recording/tests/recording_fixture.h"

namespace qv::recording::testing {

inline std::filesystem::path fresh_folder(const std::string& name) {
  // Each call makes a new directory under the system temporary folder, made unique by a random id
  // and opened to its owner only.
  auto dir = std::filesystem::temp_directory_path() / ("qv-scroll-test-" + name + "-" + Uuid::random().str());
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  return dir;
}

struct ScrollFixture {
  // Views are kWidth by kHeight; the top of the view plus kHeight must stay within kDocRows, so
  // the offset may go up to 320.
  static constexpr uint32_t kWidth = 120, kHeight = 80, kDocRows = 400;

  std::shared_ptr<capture::CaptureWorkerRegistry> registry = capture::CaptureWorkerRegistry::create();
  std::shared_ptr<capture::CaptureCoordinator> coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>(registry));
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>();
  std::shared_ptr<ScrollCaptureInner> state = std::make_shared<ScrollCaptureInner>();
  GifRecorderInner gif;
  NoiseDocument doc{kWidth, kDocRows, 11};
  // Row offset of the current view, written by the test thread and read by the loop's grabs.
  std::atomic<uint32_t> scrolled{0};
  std::filesystem::path folder = fresh_folder("state");
  std::vector<std::pair<std::string, Json>> events;
  std::mutex events_mutex;
  ScrollServices services;
  capture::LegacyCaptureContinuation cont{Uuid::random(), Uuid::random(), capture::LegacyCaptureAction::Scroll};

  explicit ScrollFixture(Clock* clock = &system_clock()) {
    screen->set_monitors({{1, "A", 0, 0, kWidth, kHeight, true}});
    // Each grab copies the region's rows from the document, starting at row scrolled + r.y and
    // shifted r.x pixels; after scroll_to(140) an 80-row view reads rows 140 to 219.
    screen->set_capture([this](const platform::ScreenRect& r) -> Result<image::RgbaImage> {
      image::RgbaImage img(r.width, r.height);
      uint32_t top = scrolled.load();
      for (uint32_t y = 0; y < r.height; ++y)
        std::memcpy(img.row(y), doc.rgba.data() + (size_t(top + r.y + y) * kWidth + r.x) * 4, size_t(r.width) * 4);
      return img;
    });
    services.registry = registry;
    services.clock = clock;
    services.screen = [this]() -> Result<std::shared_ptr<platform::ScreenService>> { return std::shared_ptr<platform::ScreenService>(screen); };
    // Records each emitted event with its payload under events_mutex, which the tests also take
    // before reading.
    services.emit = [this](const std::string& event, const Json& payload) {
      std::lock_guard lock(events_mutex);
      events.emplace_back(event, payload);
    };
    services.temp_dir = [this]() -> Result<std::filesystem::path> { return folder; };
    // Hands a worker that must stay pending to the coordinator as a parked legacy worker.
    services.mark_pending = [](capture::CaptureCoordinator& c, const capture::LegacyCaptureContinuation& k,
                               const Uuid& id, uint8_t flag) { return capture::park_legacy_worker(c, k, id, flag); };
    services.stitch = stitch_frames;
    services.process_id = 4242;
    // Opening a capturing session here lets start succeed without each test setting one up.
    open_session(capture::CapturePhase::Capturing);
  }
  ~ScrollFixture() {
    // The loop's thread reaches this fixture; it must be gone first.
    EXPECT_TRUE(wait_until([&] { return stop_scroll_capture_for_cleanup(*state, *registry); }));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  void open_session(capture::CapturePhase phase, capture::CaptureAction action = capture::CaptureAction::Scroll) {
    open_recording_session(*coordinator, cont, phase, action);
  }
  // Copies the coordinator's session; it dereferences the optional, so a session must be open.
  capture::CaptureSession session() { return *(*coordinator->lock())->session; }

  Status start(ScrollRegion region = {-1, 0, 0, kWidth, kHeight}) {
    return start_scroll_capture(services, state, gif, *coordinator, cont, region);
  }
  Result<std::string> stop() { return stop_scroll_capture(services, *state, *coordinator, cont); }
  Status cancel() { return cancel_scroll_capture(services, *state, *coordinator, cont); }
  Json status() { return *get_scroll_capture_status(services, *state, *coordinator); }

  size_t kept() {
    auto guard = state->mutex.lock();
    return state->frames.size();
  }
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return testing::wait_until(done, limit);
  }
  // Until the registry has filed the end of the recorded worker, so a wait
  // on a manual clock finds it ended.
  void wait_worker_ended() {
    auto snapshot = worker_record_snapshot(*state);
    // Fails the test if no loop worker has been recorded.
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(wait_until([&] { return registry->capture_worker_status(snapshot->worker_id).has_value(); }));
  }
  // Scrolls and waits until the loop has kept the new view.
  void scroll_to(uint32_t top) {
    size_t before = kept();
    // If the new view shows no new rows, the wait fails after ten seconds.
    scrolled = top;
    EXPECT_TRUE(wait_until([&] { return kept() > before; })) << "no frame kept at " << top;
  }
};

}  // namespace qv::recording::testing
