#pragma once
// The one worker a recorder (scrolling capture or GIF recording) owns at a
// time: first its capture loop, then the worker that renders the result (the
// stitcher or the GIF encoder). A worker's end reaches the recorder only
// through the commit, which proves with the registry that the worker is the
// recording's, keeps the outcome until the registry has retired the worker,
// and applies it exactly once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "capture/worker/capture_worker_registry.h"
#include "capture/worker/capture_worker_thread.h"

namespace qv::recording {

// What a worker left: the rendered bytes, the renderer's failure, or the
// capture loop's end (its reason, or its failure text).
template <class LoopEnd>
struct WorkerTerminalOutcome {
  struct Rendered {
    std::vector<uint8_t> bytes;
  };
  struct Failed {
    std::string text;
  };
  struct LoopEnded {
    Result<LoopEnd, std::string> result;
  };
  std::variant<Rendered, Failed, LoopEnded> value;
};

template <class LoopEnd>
struct RecorderWorkerRecord {
  capture::CaptureWorkerId worker_id;
  uint64_t run_id = 0;
  Uuid session_id;
  // Present once the worker passed its start gate.
  std::optional<capture::CaptureWorkerRegistration> registry_handle;
  bool is_render = false;  // the stitcher or encoder, not the capture loop
  // The thread and its result slot, from the spawn on.
  std::shared_ptr<capture::CaptureWorkerThread<LoopEnd>> loop;
  std::shared_ptr<capture::CaptureWorkerThread<std::vector<uint8_t>>> render;
  std::optional<WorkerTerminalOutcome<LoopEnd>> retained_outcome;

  bool same_worker(const RecorderWorkerRecord& other) const {
    return worker_id == other.worker_id && run_id == other.run_id && session_id == other.session_id &&
           is_render == other.is_render;
  }
};

// A copy of the record for use outside the recorder's lock.
struct WorkerSnapshot {
  bool is_render = false;
  capture::CaptureWorkerId worker_id;
  std::optional<capture::CaptureWorkerRegistration> registry_handle;
};

// Empties the slot. An empty slot is reported with the recorder's texts.
template <class LoopEnd>
WorkerTerminalOutcome<LoopEnd> take_worker_outcome(RecorderWorkerRecord<LoopEnd>& record,
                                                   std::string_view render_empty, std::string_view loop_empty) {
  using Outcome = WorkerTerminalOutcome<LoopEnd>;
  if (record.is_render) {
    auto taken = record.render ? record.render->result_slot().take() : std::nullopt;
    if (!taken) return Outcome{typename Outcome::Failed{std::string(render_empty)}};
    if (taken->ok()) return Outcome{typename Outcome::Rendered{std::move(*taken).value()}};
    return Outcome{typename Outcome::Failed{std::move(*taken).error()}};
  }
  auto taken = record.loop ? record.loop->result_slot().take() : std::nullopt;
  if (!taken) return Outcome{typename Outcome::LoopEnded{Err_text(std::string(loop_empty))}};
  return Outcome{typename Outcome::LoopEnded{std::move(*taken)}};
}

// What the commit needs to know of a recorder.
struct CommitTexts {
  capture::CaptureWorkerKind kind;
  std::string_view ownership_mismatch;
  std::string_view not_retained;
  std::string_view render_empty;
  std::string_view loop_empty;
};

// The commit on a recorder state whose lock the caller holds. `apply` gets
// the outcome once the worker is retired. The record is dropped afterwards
// when it still names the same worker.
template <class LoopEnd, class Apply>
Status commit_worker_outcome(std::optional<RecorderWorkerRecord<LoopEnd>>& slot, capture::CaptureWorkerRegistry& registry,
                             const CommitTexts& texts, Apply apply) {
  if (!slot) return {};
  const RecorderWorkerRecord<LoopEnd> noted{slot->worker_id, slot->run_id, slot->session_id, std::nullopt,
                                            slot->is_render, nullptr, nullptr, std::nullopt};
  auto finished = registry.capture_worker_status(noted.worker_id);
  if (!finished) return {};
  const auto family = capture::CaptureFamily::of_kind(texts.kind);
  const auto& owner = finished->owner;
  if (!finished->finished || finished->family != family || owner.session_id != noted.session_id ||
      owner.kind != texts.kind || owner.bound_session_id != noted.session_id)
    return Err_text(std::string(texts.ownership_mismatch));
  // The registry's failure text is not used: the worker's own slot holds it.
  if (auto taken = registry.take_finished_worker_outcome(noted.worker_id); !taken) return Err_text(taken.error().text());
  if (!slot->retained_outcome)
    slot->retained_outcome = take_worker_outcome(*slot, texts.render_empty, texts.loop_empty);
  if (auto retired = registry.retire_capture_worker(noted.worker_id); !retired) return Err_text(retired.error().text());
  std::optional<WorkerTerminalOutcome<LoopEnd>> outcome = std::move(slot->retained_outcome);
  slot->retained_outcome.reset();
  if (!outcome) return Err_text(std::string(texts.not_retained));
  apply(std::move(*outcome));
  if (slot && slot->same_worker(noted)) slot.reset();
  return {};
}

}  // namespace qv::recording
