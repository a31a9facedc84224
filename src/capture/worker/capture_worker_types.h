#pragma once
// The vocabulary of the capture-worker registry: worker ids, kinds, families,
// owners, records, the registry's error and the small state enums.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/uuid.h"

namespace qv::capture {

using CaptureWorkerId = Uuid;

// Numeric values 0..10 in this order; note Window comes before Region.
enum class CaptureWorkerKind : uint8_t {
  Screen, Window, Region, Quick, Ocr, Translate, Beautify, Gif, Scroll, Markup, Other,
};
std::string_view to_string(CaptureWorkerKind kind);
// A capture action name ("screen", "region", …) to the kind of the same name.
std::optional<CaptureWorkerKind> worker_kind_for_action(std::string_view action);

// The admission key: at most one unretired worker per family.
class CaptureFamily {
 public:
  enum class Variant : uint8_t { Kind, WindowList, WindowThumbnail };

  static CaptureFamily of_kind(CaptureWorkerKind kind) { return {Variant::Kind, kind, 0}; }
  static CaptureFamily window_list() { return {Variant::WindowList, CaptureWorkerKind::Other, 0}; }
  static CaptureFamily window_thumbnail(uint32_t window_id) {
    return {Variant::WindowThumbnail, CaptureWorkerKind::Other, window_id};
  }

  Variant variant() const { return variant_; }
  CaptureWorkerKind kind() const { return kind_; }  // meaningful for Variant::Kind
  uint32_t window_id() const { return window_id_; }  // meaningful for WindowThumbnail
  // "Region", "window-list", "window-thumbnail-77".
  std::string text() const;

  bool operator==(const CaptureFamily&) const = default;

 private:
  CaptureFamily(Variant v, CaptureWorkerKind k, uint32_t id) : variant_(v), kind_(k), window_id_(id) {}
  Variant variant_;
  CaptureWorkerKind kind_;
  uint32_t window_id_;
};

// Stated by the command at admission and copied into the record unread; the
// coordinator compares it when it settles a session-bound worker's end.
struct CaptureWorkerOwner {
  std::optional<Uuid> request_id;
  std::optional<Uuid> session_id;
  std::optional<Uuid> bound_session_id;
  CaptureWorkerKind kind = CaptureWorkerKind::Other;

  bool operator==(const CaptureWorkerOwner&) const = default;
};

// The outcome of one ended worker.
struct CaptureWorkerRecord {
  std::optional<std::string> message;  // failure text; absent on success
  CaptureFamily family = CaptureFamily::window_list();
  CaptureWorkerId worker_id;
  Uuid admission_id;
  CaptureWorkerOwner owner;
  bool completed = false;
  bool finished = false;

  bool operator==(const CaptureWorkerRecord&) const = default;
};

struct CaptureWorkerError {
  enum class Code : uint8_t {
    AdmissionClosed,
    FamilyBusy,
    UnknownWorker,
    WorkerJoining,
    CapacityReached,
    StartGateFailed,
    RuntimePoisoned,
    SupervisorPoisoned,
  };
  Code code;
  std::optional<CaptureFamily> family;  // FamilyBusy
  CaptureWorkerId worker_id;            // FamilyBusy (holder), UnknownWorker, WorkerJoining, StartGateFailed
  uint32_t limit = 0;                   // CapacityReached

  static CaptureWorkerError admission_closed() { return {Code::AdmissionClosed, {}, {}, 0}; }
  static CaptureWorkerError family_busy(CaptureFamily f, CaptureWorkerId holder) { return {Code::FamilyBusy, f, holder, 0}; }
  static CaptureWorkerError unknown_worker(CaptureWorkerId id) { return {Code::UnknownWorker, {}, id, 0}; }
  static CaptureWorkerError worker_joining(CaptureWorkerId id) { return {Code::WorkerJoining, {}, id, 0}; }
  static CaptureWorkerError capacity_reached(uint32_t limit) { return {Code::CapacityReached, {}, {}, limit}; }
  static CaptureWorkerError start_gate_failed(CaptureWorkerId id) { return {Code::StartGateFailed, {}, id, 0}; }
  static CaptureWorkerError runtime_poisoned() { return {Code::RuntimePoisoned, {}, {}, 0}; }
  static CaptureWorkerError supervisor_poisoned() { return {Code::SupervisorPoisoned, {}, {}, 0}; }

  // The texts commands pass on as their own error texts.
  std::string text() const;
  bool operator==(const CaptureWorkerError&) const = default;
};

enum class CaptureRegistryPhase : uint8_t { Open, Closing, Closed };
enum class CaptureWorkerState : uint8_t { Admitted, GateOpening, Running, StopRequested, Joining };
enum class StopCallbackState : uint8_t { Idle, Calling, Done };
enum class StopRequestOutcome : uint8_t { NotInstalled, InProgress, Done };
enum class SweepResult : uint8_t { Drained, WorkersRemain, Poisoned };

// What the worker stored, as the reaper reads it after joining.
struct CaptureWorkerJoinOutcome {
  std::optional<std::string> message;
  bool completed = false;
};

}  // namespace qv::capture

template <>
struct std::hash<qv::capture::CaptureFamily> {
  size_t operator()(const qv::capture::CaptureFamily& f) const noexcept {
    return (static_cast<size_t>(f.variant()) << 40) ^ (static_cast<size_t>(f.kind()) << 32) ^ f.window_id();
  }
};
