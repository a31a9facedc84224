#pragma once
// One process-wide registry of clipboard operations, from admission until the
// child is reaped and the payload file disposed of, and the services the
// operations use (clock, trace, temporary directory, child start). Tests make
// their own context; the commands use the process's one.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/clock.h"
#include "base/poisonable_mutex.h"
#include "base/uuid.h"
#include "clipboard/failure.h"
#include "clipboard/helper_process.h"
#include "clipboard/payload_file.h"

namespace qv::clipboard {

// What the core starts one helper child with.
struct HelperLaunch {
  Uuid operation_id;
  std::filesystem::path png_path;
  PayloadIdentity identity;
  bool require_acknowledged_owner = false;
};

struct ClipboardServices {
  Clock* clock = &system_clock();
  // Appends one support-trace line; failures are the sink's own business.
  std::function<void(std::string_view event, const std::string& detail)> trace;
  // The private temporary directory, or nothing when it is unusable.
  std::function<std::optional<std::filesystem::path>()> temp_dir;
  // Starts a helper child; the default runs this executable again.
  std::function<Result<HelperChildPtr, Category>(const HelperLaunch&)> spawn;
  // Gets a child ready ahead of the next copy (the default starts a spare of
  // this executable); run once a copy is done with its child.
  std::function<void()> prepare;
};

// One copy's shared record.
struct ClipboardOperation {
  explicit ClipboardOperation(const Uuid& operation_id) : id(operation_id) {}
  const Uuid id;

  std::mutex payload_mutex;
  std::optional<PayloadFile> payload;

  std::mutex child_mutex;
  HelperChildPtr child;

  std::mutex state_mutex;
  std::condition_variable done;
  bool started = false;
  bool finished = false;
  bool child_spawned = false;
  bool child_settled = false;
  uint64_t wait_word = 0;

  std::atomic<bool> stop{false};
  std::mutex retire_mutex;
};
using OperationPtr = std::shared_ptr<ClipboardOperation>;

enum class RegistryState { Open, Draining, Restarting, Closed };

struct PendingPayload {
  Uuid operation_id;
  PayloadIdentity identity;
};

struct ClipboardHelperRegistry {
  PoisonableMutex mutex;
  RegistryState state = RegistryState::Open;
  uint64_t generation = 0;  // of Draining and Restarting
  uint64_t next_generation = 0;
  std::unordered_map<Uuid, OperationPtr> operations;
  std::optional<Uuid> active_operation;
  std::map<std::filesystem::path, PendingPayload> pending_payloads;
};

struct ClipboardContext {
  ClipboardHelperRegistry registry;
  ClipboardServices services;

  void trace(std::string_view event, const std::string& detail) const {
    if (services.trace) services.trace(event, detail);
  }
  std::optional<std::filesystem::path> temp_dir() const {
    return services.temp_dir ? services.temp_dir() : std::nullopt;
  }
};

// The process's context: private temporary directory, this executable.
ClipboardContext& process_clipboard();

// Runs the context's prepare service, when it has one.
void prepare_clipboard_helper(ClipboardContext& ctx);
// Fills in what a context left empty with the process defaults.
void use_process_defaults(ClipboardServices& services);
// Starts children from a spare made ready ahead of each copy (see
// helper_spare.h), for the application's own executable only.
void use_helper_spare(ClipboardServices& services);

}  // namespace qv::clipboard
