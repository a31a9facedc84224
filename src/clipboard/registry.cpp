/*
 * Keeps the clipboard operations under the registry mutex and drives each one from admission to
 * retirement. An operation is stopped by its flag and waited for, its helper child is killed and
 * reaped, and its payload is scrubbed and removed before the record is erased. A payload that
 * cannot be removed leaves a pending entry that later passes retry. The registry state gates
 * admission: Open admits, Draining belongs to one restart generation, Restarting follows a
 * successful drain, and Closed comes from the exit pass.
 */
#include "clipboard/registry.h"

#include <unistd.h>

#include <limits>
#include <vector>

namespace qv::clipboard {
namespace {

using namespace std::chrono_literals;
constexpr auto kFinishWait = 30s;
constexpr auto kReapStep = 100ms;

// Copies the shared pointers so the caller can work on them after the registry lock is released.
std::vector<OperationPtr> list_operations(ClipboardHelperRegistry& r) {
  std::vector<OperationPtr> out;
  out.reserve(r.operations.size());
  for (auto& [id, op] : r.operations) out.push_back(op);
  return out;
}

// A null child, already taken or never stored, returns without marking it settled. A child that
// will not die inside the reap window is put back, so retirement later sees it and answers
// ReapFailed.
void kill_reap_and_settle(ClipboardContext& ctx, ClipboardOperation& op, bool* unreaped) {
  auto child = take_operation_child(op);
  if (!child) return;
  if (!terminate_and_reap_child(*child, *ctx.services.clock)) {
    store_unreaped_child(op, std::move(child));
    *unreaped = true;
    return;
  }
  mark_child_settled(op);
}

// True when the operation is fully retired, or when its payload removal was denied but the record
// is already gone from the registry, leaving only a pending entry.
bool settle_operation(ClipboardContext& ctx, const OperationPtr& op) {
  if (!wait_operation_finished(*op)) return false;
  bool unreaped = false;
  kill_reap_and_settle(ctx, *op, &unreaped);
  if (unreaped) return false;
  auto retired = retire_clipboard_operation(ctx, op);
  if (!retired) return true;
  return *retired == Category::PermissionDenied && !registry_contains_operation(ctx, op->id);
}

// Steps shared by the exit pass and the restart drain.
bool settle_all(ClipboardContext& ctx, const std::vector<OperationPtr>& ops) {
  clipboard_helper_registry_pass(ctx);
  for (const auto& op : ops) op->stop.store(true);
  bool all = true;
  // The call comes before && so every operation is settled even after one fails.
  for (const auto& op : ops) all = settle_operation(ctx, op) && all;
  // Retries the pending entries this round's retirements added.
  clipboard_helper_registry_pass(ctx);
  return all;
}

bool nothing_left(ClipboardContext& ctx, bool all_settled) {
  auto lock = ctx.registry.mutex.lock();
  return !lock.was_poisoned() && all_settled && ctx.registry.operations.empty();
}

// Scrubs the payload before anything deletes it; false when it could not be.
bool scrub_held_payload(ClipboardContext& ctx, ClipboardOperation& op) {
  // Path, identity and a duplicate descriptor are taken under payload_mutex. The scrub runs after
  // the lock is released, on the duplicate, which stays open until the scrub ends.
  std::optional<std::filesystem::path> path;
  std::optional<PayloadIdentity> identity;
  int dup_fd = -1;
  {
    std::lock_guard lock(op.payload_mutex);
    if (!op.payload) return true;
    path = op.payload->path();
    identity = op.payload->identity();
    if (op.payload->fd() >= 0) {
      dup_fd = ::dup(op.payload->fd());
      if (dup_fd < 0) return false;
    }
  }
  if (dup_fd >= 0) {
    bool ok = scrub_payload_by_fd(dup_fd, *identity).ok();
    ::close(dup_fd);
    return ok;
  }
  auto temp = ctx.temp_dir();
  // Without a descriptor the file is found by path. A missing file needs no scrub, a denied probe
  // is a failure, and an existing file also needs a temp directory.
  switch (probe_payload_path(*path)) {
    case Probe::Denied: return false;
    case Probe::Absent: return true;
    case Probe::Exists: return temp && scrub_payload_by_path(*path, *temp, op.id, *identity).ok();
  }
  return false;
}

}  // namespace

Result<OperationPtr, ClipboardOperationError> admit_operation(ClipboardContext& ctx, const Uuid& id) {
  auto& r = ctx.registry;
  auto lock = r.mutex.lock();
  if (lock.was_poisoned()) return Err{ClipboardOperationError::make(Category::Internal)};
  if (r.state != RegistryState::Open) return Err{ClipboardOperationError::make(Category::Shutdown)};
  // Only one operation may be active at a time; retirement clears active_operation.
  if (r.active_operation) return Err{ClipboardOperationError::make(Category::Busy)};
  auto op = std::make_shared<ClipboardOperation>(id);
  r.active_operation = id;
  r.operations[id] = op;
  return op;
}

bool stop_operation(ClipboardContext& ctx, const Uuid& id) {
  auto lock = ctx.registry.mutex.lock();
  if (lock.was_poisoned()) return false;
  auto it = ctx.registry.operations.find(id);
  if (it == ctx.registry.operations.end()) return false;
  // Only raises the flag; the operation itself has to notice it.
  it->second->stop.store(true);
  return true;
}

void signal_done(ClipboardOperation& op) {
  {
    std::lock_guard lock(op.state_mutex);
    op.finished = true;
    // Bumped under the same lock as finished; waiters are woken after the lock is released.
    ++op.wait_word;
  }
  op.done.notify_all();
}

bool wait_operation_finished(ClipboardOperation& op) {
  std::unique_lock lock(op.state_mutex);
  // The predicate covers a signal sent before the wait began and spurious wake-ups. The result is
  // false after 30 s without a signal.
  return op.done.wait_for(lock, kFinishWait, [&] { return op.finished; });
}

HelperChildPtr take_operation_child(ClipboardOperation& op) {
  std::lock_guard lock(op.child_mutex);
  return std::move(op.child);
}

void store_unreaped_child(ClipboardOperation& op, HelperChildPtr child) {
  HelperChildPtr previous;
  {
    std::lock_guard lock(op.child_mutex);
    previous = std::move(op.child);
    op.child = std::move(child);
  }
  previous.reset();  // destroyed outside the lock: it may take up to 2 s
}

void mark_child_settled(ClipboardOperation& op) {
  std::lock_guard lock(op.state_mutex);
  op.child_settled = true;
}

bool terminate_and_reap_child(HelperChild& child, Clock& clock) {
  child.kill();
  const auto start = clock.now();
  for (;;) {
    // Polls run 100 ms apart, so about 20 fit in the 2 s window before the child is given up as
    // unreaped. An exited child answers with wait's result.
    if (child.poll().kind == PollResult::Kind::Exited) return child.wait();
    if (clock.now() - start >= 2s) return false;
    clock.sleep_for(kReapStep);
  }
}

std::optional<Category> retire_clipboard_operation(ClipboardContext& ctx, const OperationPtr& op) {
  // retire_mutex keeps two retirements of one record from running at once.
  std::lock_guard retiring(op->retire_mutex);
  auto& r = ctx.registry;
  {
    auto lock = r.mutex.lock();
    if (lock.was_poisoned()) return std::nullopt;
    auto it = r.operations.find(op->id);
    // Pointer equality keeps this from touching a different record registered under the same id.
    if (it == r.operations.end() || it->second != op) return std::nullopt;
  }
  {
    std::lock_guard lock(op->state_mutex);
    // A started operation that has not finished, or a spawned child not yet marked settled, keeps
    // the record in place.
    if ((op->started && !op->finished) || (op->child_spawned && !op->child_settled)) return Category::ReapFailed;
  }
  {
    std::lock_guard lock(op->child_mutex);
    if (op->child) return Category::ReapFailed;
  }
  if (!scrub_held_payload(ctx, *op)) return Category::ReapFailed;
  std::optional<PayloadFile> payload;
  {
    std::lock_guard lock(op->payload_mutex);
    if (op->payload) {
      // The payload leaves the record so removal can run without payload_mutex; on failure it is
      // put back.
      payload.emplace(std::move(*op->payload));
      op->payload.reset();
    }
  }
  std::optional<Category> result;
  std::optional<std::filesystem::path> pending_path;
  std::optional<PayloadIdentity> identity;
  if (payload) {
    auto temp = ctx.temp_dir();
    identity = payload->identity();
    auto removed = temp ? remove_payload_file(payload->path(), *temp, op->id, payload->identity())
                        : CategoryStatus(Err{Category::PermissionDenied});
    if (!removed.ok()) {
      result = removed.error();
      auto named = temp ? is_clipboard_payload_file(payload->path(), *temp) : std::nullopt;
      // Only a file whose name ties it to this operation is queued as pending.
      if (named && *named == op->id) pending_path = payload->path();
      std::lock_guard lock(op->payload_mutex);
      op->payload.emplace(std::move(*payload));
    }
  }
  auto lock = r.mutex.lock();
  if (!lock.was_poisoned()) {
    auto it = r.operations.find(op->id);
    if (it != r.operations.end() && it->second == op) {
      // The record is erased even when removal failed; the payload then stays in the record and,
      // where queued, in pending_payloads.
      r.operations.erase(it);
      if (r.active_operation == op->id) r.active_operation.reset();
      if (pending_path && identity) r.pending_payloads[*pending_path] = PendingPayload{op->id, *identity};
    }
  }
  return result;
}

bool registry_contains_operation(ClipboardContext& ctx, const Uuid& id) {
  auto lock = ctx.registry.mutex.lock();
  // A poisoned lock reports the record as still present, so callers never take it as gone.
  if (lock.was_poisoned()) return true;
  return ctx.registry.operations.count(id) != 0;
}

void clipboard_helper_registry_pass(ClipboardContext& ctx, const std::optional<Uuid>& only) {
  std::vector<std::pair<std::filesystem::path, PendingPayload>> copies;
  {
    auto lock = ctx.registry.mutex.lock();
    if (lock.was_poisoned()) return;
    // only limits the pass to one operation's entries. They are copied so the retries run without
    // the registry lock.
    for (const auto& [path, entry] : ctx.registry.pending_payloads)
      if (!only || entry.operation_id == *only) copies.emplace_back(path, entry);
  }
  if (copies.empty()) return;
  auto temp = ctx.temp_dir();
  for (const auto& [path, entry] : copies) {
    // An entry stays only when a temp directory is known and retry_pending_payload answers true;
    // otherwise it is dropped. It is dropped only if the path still maps to the same operation and
    // identity, so a newer entry for that path survives.
    if (temp && retry_pending_payload(path, *temp, entry.operation_id, entry.identity)) continue;
    auto lock = ctx.registry.mutex.lock();
    if (lock.was_poisoned()) return;
    auto it = ctx.registry.pending_payloads.find(path);
    if (it != ctx.registry.pending_payloads.end() && it->second.operation_id == entry.operation_id &&
        it->second.identity == entry.identity)
      ctx.registry.pending_payloads.erase(it);
  }
}

void reopen_registry_after_drain(ClipboardContext& ctx, uint64_t generation) {
  auto lock = ctx.registry.mutex.lock();
  if (lock.was_poisoned()) return;
  if (ctx.registry.state == RegistryState::Draining && ctx.registry.generation == generation)
    ctx.registry.state = RegistryState::Open;
}

bool reap_clipboard_helpers(ClipboardContext& ctx) {
  std::vector<OperationPtr> ops;
  {
    auto lock = ctx.registry.mutex.lock();
    if (lock.was_poisoned()) return false;
    // While Restarting, the exit pass does not close the registry and settles nothing. It succeeds
    // only with no operation registered.
    if (ctx.registry.state == RegistryState::Restarting) {
      if (!ctx.registry.operations.empty()) return false;
    } else {
      // Closed makes admit_operation refuse with Shutdown from here on.
      ctx.registry.state = RegistryState::Closed;
      ops = list_operations(ctx.registry);
    }
  }
  return nothing_left(ctx, settle_all(ctx, ops));
}

bool drain_clipboard_operations_task(ClipboardContext& ctx, uint64_t generation) {
  std::vector<OperationPtr> ops;
  {
    auto lock = ctx.registry.mutex.lock();
    if (lock.was_poisoned()) return false;
    if (ctx.registry.state != RegistryState::Draining || ctx.registry.generation != generation) return false;
    ops = list_operations(ctx.registry);
  }
  if (nothing_left(ctx, settle_all(ctx, ops))) return true;
  // Anything left reopens the registry, provided it is still this generation's drain.
  reopen_registry_after_drain(ctx, generation);
  return false;
}

bool cleanup_owned_clipboard_operations_task(ClipboardContext& ctx, const Uuid& id) {
  clipboard_helper_registry_pass(ctx, id);
  OperationPtr op;
  {
    auto lock = ctx.registry.mutex.lock();
    if (!lock.was_poisoned()) {
      auto it = ctx.registry.operations.find(id);
      if (it != ctx.registry.operations.end()) op = it->second;
    }
  }
  if (op) {
    bool finished = false;
    {
      std::lock_guard lock(op->state_mutex);
      finished = op->finished;
    }
    // A copy still running is not ours to stop.
    if (finished) {
      // Stop, kill and retire run only on a finished operation. An unreaped child skips retirement
      // and leaves the record registered.
      op->stop.store(true);
      bool unreaped = false;
      kill_reap_and_settle(ctx, *op, &unreaped);
      if (!unreaped) (void)retire_clipboard_operation(ctx, op);
    }
    clipboard_helper_registry_pass(ctx, id);
  }
  auto lock = ctx.registry.mutex.lock();
  if (lock.was_poisoned()) return false;
  const auto& r = ctx.registry;
  // True only when id is neither active, nor registered, nor the owner of any pending payload.
  if (r.active_operation == id || r.operations.count(id)) return false;
  for (const auto& [path, entry] : r.pending_payloads)
    if (entry.operation_id == id) return false;
  return true;
}

Result<uint64_t, ClipboardOperationError> begin_restart(ClipboardContext& ctx) {
  auto lock = ctx.registry.mutex.lock();
  auto& r = ctx.registry;
  // A next_generation at its maximum is refused, so generations never wrap: next_generation 5
  // gives this drain generation 5 and leaves 6.
  if (lock.was_poisoned() || r.state != RegistryState::Open ||
      r.next_generation == std::numeric_limits<uint64_t>::max())
    return Err{ClipboardOperationError::make(Category::Shutdown)};
  const uint64_t generation = r.next_generation++;
  r.state = RegistryState::Draining;
  r.generation = generation;
  return generation;
}

void restart_task_failed(ClipboardContext& ctx, uint64_t generation) {
  auto lock = ctx.registry.mutex.lock();
  auto& r = ctx.registry;
  // Reopens only this generation's drain, and only with nothing registered.
  if (!lock.was_poisoned() && r.state == RegistryState::Draining && r.generation == generation &&
      r.operations.empty())
    r.state = RegistryState::Open;
}

Result<void, ClipboardOperationError> finish_restart(ClipboardContext& ctx, uint64_t generation,
                                                     const std::function<void()>& post) {
  auto lock = ctx.registry.mutex.lock();
  auto& r = ctx.registry;
  // Refused unless this generation is still draining and nothing is registered.
  if (lock.was_poisoned() || r.state != RegistryState::Draining || r.generation != generation ||
      !r.operations.empty())
    return Err{ClipboardOperationError::make(Category::Shutdown)};
  r.state = RegistryState::Restarting;
  // Held on purpose: no copy may be admitted between the state and the request.
  post();
  return {};
}

}  // namespace qv::clipboard
