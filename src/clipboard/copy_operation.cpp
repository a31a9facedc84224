/*
 * Runs one clipboard copy from start to finish. register_copy admits the operation after a
 * registry pass. Then body checks and decodes the base64 PNG, writes it to a payload file, spawns
 * the helper child, waits for its outcome while emitting progress, and retires the operation into
 * a final category. An exception from body falls to recover, which sets stop and tries to settle
 * the child, and an exception there falls to task_lost. The shared operation record uses
 * state_mutex for its started, finished and child flags, payload_mutex for the payload file, and
 * an atomic stop flag. run_clipboard_copy_blocking waits in place, while run_clipboard_copy hands
 * the same work to the app's blocking pool.
 */
#include "clipboard/copy_operation.h"

#include "clipboard/png_check.h"
#include "clipboard/registry.h"
#include "clipboard/wait_loop.h"
#include "image/base64.h"

namespace qv::clipboard {
namespace {

using Error = ClipboardOperationError;

void trace_finished(ClipboardContext& ctx, std::string_view phase, Clock::Duration d, const Uuid& id,
                    std::optional<Category> category) {
  // The elapsed time is truncated to whole milliseconds before tracing.
  ctx.trace("clipboard.helper.finished", trace_detail(phase, whole_millis(d), id, category));
}

// Steps before the child starts; `stop_before_spawn` marks the stop case.
struct EarlyFailure {
  // The category answered when retirement yields none of its own.
  Category category;
  // Set only when stop was seen after the payload file was recorded; it picks the "shutdown" trace
  // phase instead of "failed".
  bool stopped = false;
};

Result<void, EarlyFailure> prepare_payload(ClipboardContext& ctx, ClipboardOperation& op, std::string& text) {
  // The length is checked before decoding, so an oversized string is never decoded at all.
  if (text.size() > kMaxBase64Length) return Err{EarlyFailure{Category::InvalidPayload}};
  auto bytes = image::base64_decode(text);
  // Swapping with a temporary frees the base64 text's storage now, while the copy is still
  // running.
  std::string().swap(text);
  if (!bytes || bytes->size() > kMaxPayloadBytes || !check_png_payload(*bytes))
    return Err{EarlyFailure{Category::InvalidPayload}};
  auto temp = ctx.temp_dir();
  // A missing temp directory and a failed file write are both reported as PermissionDenied.
  if (!temp) return Err{EarlyFailure{Category::PermissionDenied}};
  auto file = create_payload_file(*temp, op.id, *bytes);
  if (!file.ok()) return Err{EarlyFailure{Category::PermissionDenied}};
  {
    std::lock_guard lock(op.payload_mutex);
    // The file is published under payload_mutex, the same lock body holds when it reads the path
    // and identity.
    op.payload.emplace(std::move(file).value());
  }
  // A stop requested during preparation is noticed here, after the file is recorded on the
  // operation, and is answered as Shutdown.
  if (op.stop.load()) return Err{EarlyFailure{Category::Shutdown, true}};
  return {};
}

CopyAnswer body(ClipboardContext& ctx, const OperationPtr& op, std::string text, bool require_owner,
                const ProgressEmitter& emit) {
  Clock& clock = *ctx.services.clock;
  {
    std::lock_guard lock(op->state_mutex);
    // started is set before any other work; task_lost reads it to tell an operation that began
    // from one that never ran.
    op->started = true;
  }
  const auto start = clock.now();
  ctx.trace("clipboard.helper.started", trace_detail("starting", 0, op->id, std::nullopt));
  // Each early failure signals done and retires the operation. A category returned by retirement
  // wins over the step's own; for example, a PermissionDenied step whose retirement yields
  // Shutdown is answered as Shutdown.
  auto fail_early = [&](EarlyFailure f) -> CopyAnswer {
    signal_done(*op);
    auto retired = retire_clipboard_operation(ctx, op);
    Category final = retired.value_or(f.category);
    trace_finished(ctx, f.stopped ? "shutdown" : "failed", clock.now() - start, op->id, final);
    return Err{Error::make(final, op->id)};
  };
  if (auto prepared = prepare_payload(ctx, *op, text); !prepared.ok()) return fail_early(prepared.error());

  HelperLaunch launch{op->id, {}, {}, require_owner};
  {
    std::lock_guard lock(op->payload_mutex);
    // The path and identity are copied under the lock, so the launch record holds its own values.
    launch.png_path = op->payload->path();
    launch.identity = op->payload->identity();
  }
  auto spawned = ctx.services.spawn(launch);
  if (!spawned.ok()) return fail_early({Category::SpawnFailed});
  {
    std::lock_guard lock(op->state_mutex);
    // These flags record, under state_mutex, that a child now exists and has not yet settled.
    op->child_spawned = true;
    op->child_settled = false;
  }
  // The child is stored on the operation before it is taken back, so it can be reached from the
  // operation at every moment after the spawn.
  store_unreaped_child(*op, std::move(spawned).value());
  HelperChildPtr child = take_operation_child(*op);
  if (!child) {
    // A registry pass took the child in between; it settles it.
    signal_done(*op);
    // ReapFailed is used when retirement gives no category.
    return Err{Error::make(retire_clipboard_operation(ctx, op).value_or(Category::ReapFailed), op->id)};
  }

  const auto wait_start = clock.now();
  auto announce = [&](Clock::Duration elapsed) {
    // Each tick goes to the emitter only when one is set, and always goes to the trace.
    if (emit) emit(progress_payload(op->id, whole_millis(elapsed)));
    ctx.trace("clipboard.helper.progress", trace_detail("stillWorking", whole_millis(elapsed), op->id, std::nullopt));
  };
  // Blocks inside await_helper_outcome, which watches op->stop; the outcome reports reaped,
  // category, duration and ready_seen.
  HelperOutcome outcome = await_helper_outcome(*child, wait_start, op->stop, clock, announce);

  std::optional<Category> final;
  std::string_view phase;
  // A reaped child is released and marked settled before retirement. A category from retirement
  // overrides the helper's own, and no category at all means success.
  if (outcome.reaped) {
    child.reset();
    mark_child_settled(*op);
    signal_done(*op);
    auto retired = retire_clipboard_operation(ctx, op);
    final = retired ? retired : outcome.category;
    phase = final ? "failed" : "ready";
  } else {
    // An unreaped child goes back on the operation and the operation is not retired here. The
    // helper's category is answered, or ReapFailed if it has none.
    store_unreaped_child(*op, std::move(child));
    signal_done(*op);
    final = outcome.category.value_or(Category::ReapFailed);
    phase = "unreaped";
  }
  trace_finished(ctx, phase, outcome.duration, op->id, final);
  prepare_clipboard_helper(ctx);
  if (!final) return ClipboardCopyResult{op->id, whole_millis(outcome.duration)};
  Error e = Error::make(*final, op->id);
  // A failure after the child reported ready is marked acknowledged, which also clears retryable.
  if (outcome.ready_seen) e.acknowledged();
  return Err{e};
}

// An internal fault inside the body: settle what can be settled.
CopyAnswer recover(ClipboardContext& ctx, const OperationPtr& op) {
  // stop is set first; a registry pass runs both before and after the attempt to settle the child.
  op->stop.store(true);
  signal_done(*op);
  clipboard_helper_registry_pass(ctx);
  bool settled = false;
  // The child is taken only once the operation has finished. A child that cannot be terminated and
  // reaped is stored back, and settled stays false, which skips the first retirement.
  if (wait_operation_finished(*op)) {
    auto child = take_operation_child(*op);
    settled = true;
    if (child) {
      if (terminate_and_reap_child(*child, *ctx.services.clock)) {
        mark_child_settled(*op);
      } else {
        store_unreaped_child(*op, std::move(child));
        settled = false;
      }
    }
  }
  if (settled) {
    auto retired = retire_clipboard_operation(ctx, op);
    // A retirement with no category, or PermissionDenied for an id no longer in the registry, is
    // answered as Internal.
    if (!retired || (*retired == Category::PermissionDenied && !registry_contains_operation(ctx, op->id)))
      return Err{Error::make(Category::Internal, op->id)};
  }
  clipboard_helper_registry_pass(ctx);
  // Otherwise the answer comes from a second retirement after a further pass, or ReapFailed if
  // that yields nothing.
  return Err{Error::make(retire_clipboard_operation(ctx, op).value_or(Category::ReapFailed), op->id)};
}

// The task ended without an answer of its own.
CopyAnswer task_lost(ClipboardContext& ctx, const OperationPtr& op) {
  op->stop.store(true);
  bool started = false, finished = false;
  {
    std::lock_guard lock(op->state_mutex);
    started = op->started;
    finished = op->finished;
  }
  // An operation that started but did not finish is answered as Internal, without signalling done
  // or retiring it.
  if (started && !finished) return Err{Error::make(Category::Internal, op->id)};
  signal_done(*op);
  return Err{Error::make(retire_clipboard_operation(ctx, op).value_or(Category::Internal), op->id)};
}

Result<OperationPtr, Error> register_copy(ClipboardContext& ctx, const Uuid& id) {
  // A registry pass runs before admission; admit_operation's error is returned unchanged.
  clipboard_helper_registry_pass(ctx);
  return admit_operation(ctx, id);
}

}  // namespace

CopyAnswer run_clipboard_helper_operation(ClipboardContext& ctx, const OperationPtr& op, std::string text,
                                          bool require_acknowledged_owner, const ProgressEmitter& emit) {
  // There are two levels of fallback: a throw from body goes to recover, and a throw from recover
  // goes to task_lost.
  try {
    return body(ctx, op, std::move(text), require_acknowledged_owner, emit);
  } catch (...) {
    try {
      return recover(ctx, op);
    } catch (...) {
      return task_lost(ctx, op);
    }
  }
}

CopyAnswer run_clipboard_copy_blocking(ClipboardContext& ctx, const ProgressEmitter& emit, std::string base64_png,
                                       bool require_acknowledged_owner, const Uuid& id) {
  auto op = register_copy(ctx, id);
  if (!op.ok()) return Err{op.error()};
  return run_clipboard_helper_operation(ctx, *op, std::move(base64_png), require_acknowledged_owner, emit);
}

void run_clipboard_copy(ClipboardContext& ctx, const shell::AppPtr& app, std::string base64_png,
                        bool require_acknowledged_owner, const Uuid& id, std::function<void(CopyAnswer)> done) {
  auto op = register_copy(ctx, id);
  if (!op.ok()) return done(Err{op.error()});
  std::weak_ptr<shell::App> weak = app;
  ProgressEmitter emit = [weak](const Json& payload) {
    if (auto a = weak.lock()) a->emit(kProgressEvent, payload);
  };
  auto record = *op;
  // The text and the callback live in shared pointers, so copies of the task share them; the
  // base64 string is moved into the body only once, when the task runs.
  auto text = std::make_shared<std::string>(std::move(base64_png));
  auto answer = std::make_shared<std::function<void(CopyAnswer)>>(std::move(done));
  try {
    // ctx is captured by reference, so the context must outlive the task. If spawn_blocking
    // throws, the callback gets task_lost's answer on this thread.
    app->runtime().spawn_blocking([&ctx, record, text, require_acknowledged_owner, emit, answer] {
      (*answer)(run_clipboard_helper_operation(ctx, record, std::move(*text), require_acknowledged_owner, emit));
    });
  } catch (...) {
    (*answer)(task_lost(ctx, record));
  }
}

}  // namespace qv::clipboard
