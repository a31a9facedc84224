/*
 * Mutex-guarded sets of ids, with guard entries that remove their id when dropped, and three
 * process-wide instances.
 */
#include "capture/cleanup/id_sets.h"

namespace qv::capture {

std::unique_ptr<IdSet::Entry> IdSet::insert(const Uuid& id) {
  {
    std::lock_guard lock(mutex_);
    // A duplicate id answers nullptr. The entry is built after the lock is released.
    if (!ids_.insert(id).second) return nullptr;
  }
  return std::unique_ptr<Entry>(new Entry(*this, id));
}

bool IdSet::contains(const Uuid& id) const {
  std::lock_guard lock(mutex_);
  return ids_.count(id) != 0;
}

void IdSet::remove(const Uuid& id) {
  std::lock_guard lock(mutex_);
  ids_.erase(id);
}

// Each set is a function-local static, created on first use.
IdSet& running_cleanups() {
  static IdSet set;
  return set;
}
IdSet& scheduled_retries() {
  static IdSet set;
  return set;
}
IdSet& pending_worker_watches() {
  static IdSet set;
  return set;
}

}  // namespace qv::capture
