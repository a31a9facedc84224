#pragma once
// The three process-wide id sets: running clean-ups, scheduled retries and
// pending-worker watches. Each is held only for one insert or removal, never
// together with the coordinator lock. An entry is owned by a guard that removes
// it when dropped, so a task that is dropped before or during its run still
// frees its id.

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
