/*
 * Runs the capture loop of a scrolling capture, together with the helpers it grabs frames with.
 * scroll_source turns the monitor list into bounds plus one rectangle per monitor.
 * grab_scroll_frame crops the requested region to those bounds and fills a zeroed buffer monitor
 * by monitor. scroll_capture_worker_loop repeats the grab on a 200 ms cycle, drops duplicates, and
 * appends new frames to the shared state under its mutex. It emits a tick event at most every 500
 * ms. Cancel is checked before stop, so cancel wins when both flags are set.
 */
#include "recording/scroll_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "recording/scroll_frame_compare.h"

namespace qv::recording {
namespace {

using namespace std::chrono_literals;
using platform::ScreenRect;

// kCycle is the target period of one pass, including the grab itself.
constexpr auto kCycle = 200ms;
constexpr auto kTickInterval = 500ms;

ScreenRect rect_of(const platform::ScreenMonitor& m) {
  // Any monitor geometry that is missing counts as 0.
  return {m.x.value_or(0), m.y.value_or(0), m.width.value_or(0), m.height.value_or(0)};
}

// The 64-bit edges keep x + width from overflowing; rectangles that only touch give no
// intersection.
std::optional<ScreenRect> intersect(const ScreenRect& a, const ScreenRect& b) {
  int64_t left = std::max<int64_t>(a.x, b.x), top = std::max<int64_t>(a.y, b.y);
  int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  if (right <= left || bottom <= top) return std::nullopt;
  return ScreenRect{int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
}

uint64_t millis(Clock::Duration d) { return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

Json tick_payload(const ScrollCaptureStatus& s) {
  return {{"elapsed_ms", s.elapsed_ms}, {"frame_count", s.frame_count}, {"unique_frames", s.unique_frames}};
}

}  // namespace

Result<ScrollSource> scroll_source(const std::vector<platform::ScreenMonitor>& monitors, int32_t monitor_id) {
  ScrollSource source;
  // A non-negative id selects exactly one monitor, which becomes both the bounds and the only
  // source rectangle.
  if (monitor_id >= 0) {
    auto it = std::find_if(monitors.begin(), monitors.end(),
                           [&](const platform::ScreenMonitor& m) { return int64_t(m.id) == monitor_id; });
    if (it == monitors.end()) return Err_text("Monitor not found");
    source.bounds = rect_of(*it);
    source.monitors = {source.bounds};
    return source;
  }
  if (monitors.empty()) return Err_text("No monitors found");
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (const auto& m : monitors) {
    ScreenRect r = rect_of(m);
    source.monitors.push_back(r);
    left = std::min<int64_t>(left, r.x);
    top = std::min<int64_t>(top, r.y);
    right = std::max<int64_t>(right, int64_t(r.x) + r.width);
    bottom = std::max<int64_t>(bottom, int64_t(r.y) + r.height);
  }
  // A single monitor keeps its own rectangle; otherwise the bounds are the union, at least 1×1.
  // For example, (0, 0, 1920, 1080) and (1920, -200, 1280, 1024) give (0, -200, 3200, 1280).
  source.bounds = monitors.size() == 1 ? source.monitors[0]
                                       : ScreenRect{int32_t(left), int32_t(top), uint32_t(std::max<int64_t>(right - left, 1)),
                                                    uint32_t(std::max<int64_t>(bottom - top, 1))};
  return source;
}

Result<ScrollFrame> grab_scroll_frame(platform::ScreenService& screen, const ScrollSource& source, int32_t x,
                                      int32_t y, uint32_t width, uint32_t height, std::string_view empty_crop_text) {
  // The crop is worked out relative to the source, then shifted into desktop pixels.
  auto crop = scroll_crop_rect(source.bounds.width, source.bounds.height, x, y, width, height, empty_crop_text);
  if (!crop.ok()) return Err{crop.error()};
  const ScreenRect wanted{int32_t(int64_t(source.bounds.x) + crop->x), int32_t(int64_t(source.bounds.y) + crop->y),
                          crop->width, crop->height};
  ScrollFrame frame;
  frame.width = wanted.width;
  frame.height = wanted.height;
  // Bytes that no monitor covers stay zero.
  frame.rgba.assign(size_t(frame.width) * frame.height * 4, 0);
  for (const auto& monitor : source.monitors) {
    auto part = intersect(wanted, monitor);
    if (!part) continue;
    auto pixels = screen.capture(*part);
    if (!pixels.ok()) return Err{pixels.error()};
    // Each monitor's grab must return exactly the requested size with complete pixels, or the
    // whole frame fails.
    if (pixels->width != part->width || pixels->height != part->height || !pixels->complete())
      return Err_text("Captured frame has invalid dimensions");
    // These offsets are never negative, because part lies inside wanted.
    const size_t dx = size_t(part->x - wanted.x), dy = size_t(part->y - wanted.y);
    for (uint32_t r = 0; r < part->height; ++r)
      std::memcpy(frame.rgba.data() + ((dy + r) * frame.width + dx) * 4, pixels->row(r), size_t(part->width) * 4);
  }
  return frame;
}

Result<ScrollLoopEnd> scroll_capture_worker_loop(const ScrollLoopContext& ctx,
                                                 const capture::CaptureWorkerStopFlag& registry_stop) {
  Clock& clock = *ctx.services.clock;
  const Clock::Instant started = clock.now();
  Clock::Instant last_tick = started;

  auto screen = ctx.services.screen();
  if (!screen.ok()) return Err{screen.error()};
  auto monitors = (*screen)->monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  auto source = scroll_source(*monitors, ctx.monitor_id);
  if (!source.ok()) return Err{source.error()};

  uint32_t kept = 0, captured = 0;
  uint64_t last_hash = 0;
  auto ended = [&]() -> std::optional<ScrollLoopEnd> {
    // Cancel ends the loop with true and stop with false; no value means keep going.
    if (ctx.cancel_flag->load()) return true;
    if (ctx.stop_flag->load() || registry_stop.requested()) return false;
    return std::nullopt;
  };
  const capture::LegacyCaptureContinuation continuation{ctx.request_id, ctx.session_id,
                                                        capture::LegacyCaptureAction::Scroll};

  for (;;) {
    if (auto end = ended()) return *end;
    if (kept >= kScrollKeptFrameLimit) {
      // At the limit, the loop sets the stop flag itself and emits the auto-stop event while
      // holding the state lock.
      ctx.stop_flag->exchange(true);
      auto guard = ctx.state->mutex.lock();
      if (ctx.services.emit)
        ctx.services.emit("scroll-capture-auto-stopped", Json{{"continuation", capture::to_json(continuation)}});
      return false;
    }
    const Clock::Instant cycle = clock.now();
    auto frame = grab_scroll_frame(**screen, *source, ctx.x, ctx.y, ctx.width, ctx.height);
    if (!frame.ok()) {
      // A failed grab is only logged; the loop goes on and counts nothing for that cycle.
      std::fprintf(stderr, "Scroll capture frame error: %s\n", frame.error().c_str());
    } else {
      // This check runs again after the grab, so a frame grabbed after stop or cancel is never
      // stored.
      if (auto end = ended()) return *end;
      frame->bottom_hash = bottom_strip_hash(*frame);
      std::optional<Json> tick;
      {
        auto guard = ctx.state->mutex.lock();
        auto& st = *ctx.state;
        // Frames are appended only while this loop's worker, run and session are still the ones
        // recorded in the state; a superseded loop fails instead.
        if (!st.worker || st.worker->is_render || st.worker->worker_id != ctx.worker_id ||
            st.worker->run_id != ctx.run_id || st.worker->session_id != ctx.session_id)
          return Err_text("stale Scroll capture worker");
        // The similarity test compares against the last frame in the state, while the hash test
        // uses the loop's own last_hash.
        const ScrollFrame* last = st.frames.empty() ? nullptr : &st.frames.back();
        if (!is_duplicate_frame(last, last_hash, kept, *frame)) {
          last_hash = frame->bottom_hash;
          st.frames.push_back(std::move(*frame));
          ++kept;
        }
        // captured counts every stored-or-dropped grab, while kept counts only new frames.
        ++captured;
        const Clock::Instant now = clock.now();
        st.status = ScrollCaptureStatus::capturing(millis(now - started), captured, kept);
        // The tick payload is built under the lock but emitted after the lock is released.
        if (now - last_tick >= kTickInterval) {
          last_tick = now;
          tick = tick_payload(st.status);
        }
      }
      if (tick && ctx.services.emit) ctx.services.emit("scroll-capture-tick", *tick);
    }
    const auto spent = clock.now() - cycle;
    // The loop sleeps only for what is left of the cycle; a 70 ms grab sleeps 130 ms, and a grab
    // of 200 ms or more does not sleep.
    if (spent < kCycle) clock.sleep_for(kCycle - spent);
  }
}

}  // namespace qv::recording
