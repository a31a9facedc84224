/*
 * Streams one download into a staged file through a body sink whose start and write callbacks
 * share a heap Transfer with the completion. The sink refuses a declared or running length above
 * max_bytes. It feeds each accepted chunk to the file and the digest, and batches progress events.
 * The completion then picks the most specific failure, or flushes the leftover progress and hands
 * back the digest and size.
 */
#include "updater/update_download.h"

namespace qv::updater {
namespace {

// Progress is reported in steps of this size, not per network chunk, so a
// large download does not flood the page with messages.
constexpr uint64_t kProgressStep = 256 * 1024;

// Held through a shared_ptr by both sink callbacks and the completion, so it lives until the last
// of them is released.
struct Transfer {
  StagedUpdate* file = nullptr;
  uint64_t max_bytes = 0;
  DownloadEvents events;
  FileDigest digest;
  uint64_t size = 0;
  // Bytes written since the last progress event; report() sends them and resets the count to zero,
  // and sends nothing when it is already zero.
  uint64_t unreported = 0;
  bool too_large = false;

  void report() {
    if (unreported && events.progress) events.progress(unreported);
    unreported = 0;
  }
};

}  // namespace

void download_update(net::Client& client, const std::string& url, StagedUpdate& file, uint64_t max_bytes,
                     DownloadEvents events, std::function<void(Result<Downloaded>)> done) {
  auto t = std::make_shared<Transfer>();
  t->file = &file;
  t->max_bytes = max_bytes;
  t->events = std::move(events);

  net::Request request;
  request.url = url;
  request.https_only = true;
  // The cap is the sink's, which can tell it apart from a broken transfer.
  request.max_body = max_bytes + 1;
  request.sink = std::make_shared<net::BodySink>();
  request.sink->start = [t](std::optional<uint64_t> length) {
    if (length && *length > t->max_bytes) {
      t->too_large = true;
      return false;
    }
    if (t->events.started) t->events.started(length);
    return true;
  };
  request.sink->write = [t](std::string_view chunk) {
    // Checked before writing, so the file never holds more than max_bytes: with max_bytes 10 and 8
    // bytes written, a 3-byte chunk is refused whole.
    if (t->size + chunk.size() > t->max_bytes) {
      t->too_large = true;
      return false;
    }
    if (!t->file->write(chunk)) return false;
    t->digest.update(chunk);
    t->size += chunk.size();
    t->unreported += chunk.size();
    if (t->unreported >= kProgressStep) t->report();
    return true;
  };

  client.send(std::move(request), [t, done = std::move(done)](net::Outcome outcome) {
    if (auto* failure = std::get_if<net::Failure>(&outcome)) return done(Err{net::describe(*failure)});
    const auto& reply = std::get<net::Response>(outcome);
    if (!reply.success()) return done(Err{"The update download was answered with status " + std::to_string(reply.status)});
    // Checked before body_failed so that a refusal by the sink or by the file reports its own
    // cause rather than a generic broken transfer.
    if (t->too_large) return done(Err{"The update is larger than allowed (" + std::to_string(t->max_bytes) + " bytes)"});
    if (!t->file->write_error().empty()) return done(Err{t->file->write_error()});
    if (reply.body_failed) return done(Err{std::string("The update download broke off or stalled")});
    // Flushes the remainder below kProgressStep, so the progress lengths add up to size before
    // done runs.
    t->report();
    done(Downloaded{t->digest.finish(), t->size});
  });
}

}  // namespace qv::updater
