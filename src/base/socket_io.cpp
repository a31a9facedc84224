/*
 * Sends until every byte is written, resuming after short writes and EINTR. MSG_NOSIGNAL turns a
 * closed peer into an EPIPE error instead of a SIGPIPE.
 */
#include "base/socket_io.h"

#include <sys/socket.h>

#include <cerrno>

namespace qv {

bool send_all(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte send also ends with false, so the loop cannot spin without progress.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace qv
