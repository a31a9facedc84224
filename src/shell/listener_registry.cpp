/*
 * Listeners live as entries in one vector under a single mutex. Ids count up from 1 and are never
 * reused. Dispatch gathers matching handlers in registration order before it calls any of them.
 */
#include "shell/listener_registry.h"

#include <algorithm>

namespace qv::shell {

ListenerId ListenerRegistry::add(const std::string& event, EventHandler handler, bool once) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_id_++;
  entries_.push_back({id, event, std::move(handler), once});
  return id;
}

void ListenerRegistry::remove(ListenerId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

bool ListenerRegistry::has(const std::string& event) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.event == event; });
}

std::size_t ListenerRegistry::dispatch(const Event& event) {
  std::vector<EventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->event != event.name) {
        ++it;
        continue;
      }
      handlers.push_back(it->handler);
      // A once entry is erased as it is collected, so a concurrent dispatch that takes the lock
      // later cannot collect it too.
      it = it->once ? entries_.erase(it) : it + 1;
    }
  }
  for (auto& h : handlers) h(event);
  return handlers.size();
}

}  // namespace qv::shell
