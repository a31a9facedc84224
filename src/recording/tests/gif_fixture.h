/*
 * The constructor wires GifServices to this fixture. The fake screen's capture paints every grab
 * in one colour and counts it. The emit and trace callbacks append to events and trace under
 * log_mutex. Pending workers are parked through park_legacy_worker, and encoding uses
 * encode_gif_frames. A Capturing session for cont is opened before any test step. The helpers
 * forward to the recorder's start, stop, cancel and status calls with the fixture's coordinator
 * and continuation.
 */
#pragma once
// A GIF recording over a fake screen whose colour changes with every grab,
// with its own worker registry, coordinator and recorded trace lines.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "capture/session/capture_session.h"
#include "capture/session/worker_binding.h"
#include "capture/worker/registry_worker_ledger.h"
#include "platform/fake/screen_fake.h"
#include "recording/gif/gif_recording.h"
#include "recording/tests/recording_fixture.h"

namespace qv::recording::testing {

struct GifFixture {
  static constexpr uint32_t kWidth = 64, kHeight = 48;

  // The coordinator's worker ledger reads the same registry that admits the recorder's workers.
  std::shared_ptr<capture::CaptureWorkerRegistry> registry = capture::CaptureWorkerRegistry::create();
  std::shared_ptr<capture::CaptureCoordinator> coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>(registry));
  std::shared_ptr<platform::FakeScreen> screen = std::make_shared<platform::FakeScreen>();
  std::shared_ptr<GifRecorderInner> recorder = std::make_shared<GifRecorderInner>();
  // An idle scroll capture, passed to the start so it can refuse while a scroll capture runs.
  ScrollCaptureInner scroll;
  // Atomic because the capture callback runs on the recorder's worker thread.
  std::atomic<uint32_t> grabs{0};
  std::mutex log_mutex;
  std::vector<std::pair<std::string, Json>> events;
  std::vector<std::pair<std::string, std::string>> trace;
  GifServices services;
  // Random request and session ids; every call the fixture makes uses this one continuation.
  capture::LegacyCaptureContinuation cont{Uuid::random(), Uuid::random(), capture::LegacyCaptureAction::Gif};

  // Grab n shows the colour (n × 40, 255 − n × 40, 128) everywhere, so each
  // recorded frame tells which grab it came from.
  static std::array<uint8_t, 3> colour_of(uint32_t n) {
    // uint8_t keeps the low 8 bits: grab 0 is (0, 255, 128), grab 1 is (40, 215, 128), and grab 7
    // wraps to (24, 231, 128).
    return {uint8_t(n * 40), uint8_t(255 - (n * 40) % 256), 128};
  }

  explicit GifFixture(Clock* clock = &system_clock()) {
    screen->set_monitors({{1, "A", 0, 0, kWidth, kHeight, true}});
    screen->set_capture([this](const platform::ScreenRect& r) -> Result<image::RgbaImage> {
      auto c = colour_of(grabs++);
      image::RgbaImage img(r.width, r.height);
      // Four bytes per pixel in RGBA order, with alpha always opaque.
      for (size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = c[0];
        img.pixels[i + 1] = c[1];
        img.pixels[i + 2] = c[2];
        img.pixels[i + 3] = 255;
      }
      return img;
    });
    services.registry = registry;
    services.clock = clock;
    // Each call hands out the same fake screen, so the next grab sees any monitor change a test
    // makes.
    services.screen = [this]() -> Result<std::shared_ptr<platform::ScreenService>> {
      return std::shared_ptr<platform::ScreenService>(screen);
    };
    services.emit = [this](const std::string& event, const Json& payload) {
      std::lock_guard lock(log_mutex);
      events.emplace_back(event, payload);
    };
    services.trace = [this](std::string_view event, const std::optional<std::string>& detail) {
      std::lock_guard lock(log_mutex);
      trace.emplace_back(std::string(event), detail.value_or("<none>"));
    };
    services.mark_pending = [](capture::CaptureCoordinator& c, const capture::LegacyCaptureContinuation& k,
                               const Uuid& id, uint8_t flag) { return capture::park_legacy_worker(c, k, id, flag); };
    services.encode = encode_gif_frames;
    open_session(capture::CapturePhase::Capturing);
  }
  ~GifFixture() {
    // The workers' threads reach this fixture; they must be gone first.
    EXPECT_TRUE(wait_until([&] { return stop_gif_recorder_for_cleanup(*recorder, *registry); }));
  }

  void open_session(capture::CapturePhase phase, capture::CaptureAction action = capture::CaptureAction::Gif) {
    open_recording_session(*coordinator, cont, phase, action);
  }
  // Copies the session out under the coordinator's lock; it dereferences without a check, so a
  // session must be open.
  capture::CaptureSession session() { return *(*coordinator->lock())->session; }

  // The default request records the whole 64 × 48 monitor with fps and length left to their
  // defaults.
  Status start(GifRecordingRequest request = {std::nullopt, 0, 0, kWidth, kHeight, std::nullopt, std::nullopt}) {
    return start_gif_recording(services, recorder, scroll, *coordinator, cont, request);
  }
  Result<std::string> stop() { return stop_gif_recording(services, *recorder, *coordinator, cont); }
  Status cancel() { return cancel_gif_recording(services, *recorder, *coordinator, cont); }
  Json status() {
    auto s = get_recording_status(services, *recorder, *coordinator);
    return s.ok() ? *s : Json{{"failed", s.error()}};
  }
  size_t frames() {
    // Taken under the recorder's mutex because the worker appends frames concurrently.
    auto guard = recorder->mutex.lock();
    return recorder->frames.size();
  }
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return testing::wait_until(done, limit);
  }
  // Until the registry has filed the end of the recorder's worker.
  // A whole recording under a sanitizer on a busy machine takes a while.
  capture::CaptureWorkerId wait_worker_ended(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    // An empty id comes back when no worker is recorded; the EXPECTs log a failure without ending
    // the test.
    auto snapshot = gif_worker_snapshot(*recorder);
    EXPECT_TRUE(snapshot.has_value());
    if (!snapshot) return {};
    EXPECT_TRUE(wait_until([&] { return registry->capture_worker_status(snapshot->worker_id).has_value(); }, limit));
    return snapshot->worker_id;
  }
};

}  // namespace qv::recording::testing
