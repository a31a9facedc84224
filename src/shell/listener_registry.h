#pragma once
// Event listeners by id. Handlers run outside the registry's lock, so a handler
// may listen, unlisten or emit again; a `once` listener is removed before it
// runs, so it fires exactly once even when two emitters race.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "shell/events.h"

namespace qv::shell {

class ListenerRegistry {
 public:
  ListenerId add(const std::string& event, EventHandler handler, bool once);
  void remove(ListenerId id);
  // Calls every handler registered for event.name; returns how many ran.
  std::size_t dispatch(const Event& event);
  bool has(const std::string& event) const;

 private:
  struct Entry {
    ListenerId id;
    std::string event;
    EventHandler handler;
    bool once;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  ListenerId next_id_ = 1;
};

}  // namespace qv::shell
