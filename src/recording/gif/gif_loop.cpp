/*
 * Runs the GIF frame loop on a worker thread. Each pass checks the flags and the time limit, then
 * grabs and scales a frame without holding the recorder mutex. It appends the frame under the
 * mutex only if the recorder still names this worker, then sleeps off the rest of the interval.
 * The helpers compute the interval and the stored frame size.
 */
#include "recording/gif/gif_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "image/resize.h"
#include "recording/scroll_loop.h"

namespace qv::recording {
namespace {

// Truncates to whole milliseconds.
uint64_t millis(Clock::Duration d) { return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// All four identities must match. A loop left over from an earlier run or session therefore never
// writes into a newer recording.
bool still_this_worker(const GifRecorderInner& r, const GifWorkerContext& ctx) {
  return r.worker && !r.worker->is_render && r.worker->worker_id == ctx.worker_id &&
         r.worker->run_id == ctx.generation && r.worker->session_id == ctx.session_id;
}

// The region's crop of the chosen source, scaled for storing.
Result<GifFrame> grab_gif_frame(platform::ScreenService& screen, const GifWorkerContext& ctx) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  auto source = scroll_source(*monitors, ctx.monitor_id);
  if (!source.ok()) return Err{source.error()};
  auto grabbed = grab_scroll_frame(screen, *source, ctx.x, ctx.y, ctx.width, ctx.height,
                                   "Invalid crop region while capturing GIF frame");
  if (!grabbed.ok()) return Err{grabbed.error()};
  GifFrame frame{std::move(grabbed->rgba), grabbed->width, grabbed->height};
  auto [w, h] = gif_scaled_size(frame.width, frame.height);
  if (w != frame.width || h != frame.height) {
    image::RgbaImage full;
    full.width = frame.width;
    full.height = frame.height;
    full.pixels = std::move(frame.pixels);
    image::RgbaImage scaled = image::resize_triangle(full, w, h);
    frame = {std::move(scaled.pixels), w, h};
  }
  return frame;
}

}  // namespace

// Examples: fps 10 gives 100 ms, fps 0 is treated as 1 and gives 1000 ms, and fps above 1000 would
// give 0, which is raised to 1.
uint32_t gif_frame_interval_ms(uint32_t fps) { return std::max<uint32_t>(1000 / std::max<uint32_t>(fps, 1), 1); }

std::pair<uint32_t, uint32_t> gif_scaled_size(uint32_t width, uint32_t height) {
  if (width <= kGifMaxSide && height <= kGifMaxSide) return {width, height};
  // Example: 1920x1080 gives s = 0.5 and a frame of 960x540. For 3000x2, s = 0.32 and the short
  // side rounds to 1.
  const float s = float(kGifMaxSide) / float(std::max(width, height));
  auto side = [&](uint32_t v) { return std::max<uint32_t>(uint32_t(std::lround(float(v) * s)), 1); };
  return {side(width), side(height)};
}

Result<GifLoopEnd> gif_capture_worker_loop(const GifWorkerContext& ctx,
                                           const capture::CaptureWorkerStopFlag& registry_stop) {
  Clock& clock = *ctx.services.clock;
  const Clock::Instant started = clock.now();
  const auto interval = std::chrono::milliseconds(gif_frame_interval_ms(ctx.fps));
  // Empty at first, so the first appended frame always sends a tick.
  std::optional<uint64_t> last_tick_second;

  auto screen = ctx.services.screen();
  if (!screen.ok()) return Err{screen.error()};

  auto ended = [&]() -> std::optional<GifLoopEnd> {
    if (ctx.cancel_flag->load()) return GifLoopEnd::Cancelled;
    if (ctx.stop_flag->load() || registry_stop.requested()) return GifLoopEnd::Stopped;
    return std::nullopt;
  };

  for (;;) {
    if (auto end = ended()) return *end;
    const uint64_t elapsed_ms = millis(clock.now() - started);
    // With max_seconds 10, the loop ends once elapsed reaches 10000 ms. The status reports exactly
    // max_seconds * 1000 ms, not the measured time.
    if (elapsed_ms / 1000 >= ctx.max_seconds) {
      ctx.stop_flag->exchange(true);
      auto guard = ctx.recorder->mutex.lock();
      if (still_this_worker(*ctx.recorder, ctx))
        ctx.recorder->status =
            RecordingStatus::recording(uint64_t(ctx.max_seconds) * 1000, uint32_t(ctx.recorder->frames.size()));
      return GifLoopEnd::TimeLimit;
    }
    const Clock::Instant frame_start = clock.now();
    auto frame = grab_gif_frame(**screen, ctx);
    if (!frame.ok()) return Err{frame.error()};
    // Checked again because the grab takes time. A frame grabbed after a stop or cancel is
    // discarded.
    if (auto end = ended()) return *end;
    uint32_t count = 0;
    {
      auto guard = ctx.recorder->mutex.lock();
      auto& r = *ctx.recorder;
      // Another start or a cancel has replaced this worker, so it ends with an error instead of
      // appending.
      if (!still_this_worker(r, ctx)) return Err_text("stale GIF capture worker");
      r.frames.push_back(std::move(*frame));
      count = uint32_t(r.frames.size());
      r.status = RecordingStatus::recording(elapsed_ms, count);
    }
    // A tick is sent only when the whole second changes, for example at 1003 ms but not again at
    // 1100 ms.
    if (!last_tick_second || *last_tick_second != elapsed_ms / 1000) {
      last_tick_second = elapsed_ms / 1000;
      if (ctx.services.emit)
        ctx.services.emit("recording-tick", Json{{"elapsed_ms", elapsed_ms}, {"frame_count", count}});
    }
    const auto spent = clock.now() - frame_start;
    // Only the remainder is slept. A grab slower than the interval is followed immediately by the
    // next one, with no catch-up.
    if (spent < interval) clock.sleep_for(interval - spent);
  }
}

}  // namespace qv::recording
