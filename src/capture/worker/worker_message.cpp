#include "capture/worker/worker_message.h"

namespace qv::capture {

std::optional<std::string> bounded_worker_message(std::optional<std::string> message) {
  if (!message || message->size() <= kWorkerMessageLimit) return message;
  size_t cut = kWorkerMessageLimit;
  // Move back over continuation bytes (10xxxxxx) to the start of the character
  // that the limit would split.
  while (cut > 0 && (static_cast<unsigned char>((*message)[cut]) & 0xC0) == 0x80) --cut;
  message->resize(cut);
  return message;
}

}  // namespace qv::capture
