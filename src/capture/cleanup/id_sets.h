#pragma once
// Ids of work that must never run twice at once: clean-ups in progress,
// retries waiting in the background, watches on overrun workers. A set locks
// for one insert or removal only and never under the coordinator lock, so the
// two locks cannot deadlock. insert() hands out a guard that frees the id when
// dropped: a task that never ran, or stopped half-way, does not keep it.

#include <memory>
#include <mutex>
#include <unordered_set>

#include "base/uuid.h"

namespace qv::capture {

class IdSet {
 public:
  class Entry {
   public:
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() { set_.remove(id_); }

   private:
    friend class IdSet;
    Entry(IdSet& set, const Uuid& id) : set_(set), id_(id) {}
    IdSet& set_;
    Uuid id_;
  };

  // The entry when the id was new; nullptr when it is already present.
  std::unique_ptr<Entry> insert(const Uuid& id);
  bool contains(const Uuid& id) const;

 private:
  void remove(const Uuid& id);
  mutable std::mutex mutex_;
  std::unordered_set<Uuid> ids_;
};

IdSet& running_cleanups();
IdSet& scheduled_retries();
IdSet& pending_worker_watches();

}  // namespace qv::capture
