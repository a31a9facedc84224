#pragma once
// A worker's record, shared by its registry entry and its owner's registration,
// so the owner sees the outcome without taking the registry lock. Lock order:
// the registry mutex before a cell, never the reverse.

#include <mutex>
#include <optional>

#include "capture/worker/capture_worker_types.h"

namespace qv::capture {

class CaptureWorkerRecordCell {
 public:
  std::optional<CaptureWorkerRecord> get() const {
    std::lock_guard lock(mutex_);
    return record_;
  }
  void set(CaptureWorkerRecord record) {
    std::lock_guard lock(mutex_);
    record_ = std::move(record);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<CaptureWorkerRecord> record_;
};

}  // namespace qv::capture
