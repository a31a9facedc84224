/*
 * Starts and watches the clipboard helper child through the HelperChild interface.
 * spawn_helper_process launches the program with stdin and stderr on /dev/null and stdout on a
 * pipe, and closes every other descriptor. adopt_helper_process starts a reader thread that splits
 * the pipe into report lines and queues them on a Channel shared with a HelperProcess. poll drains
 * that queue and checks for exit with waitid and WNOWAIT, so the child stays collectable until
 * wait() reaps it. read_helper_event turns the one report line into Ready or a failure category.
 * The destructor kills and reaps an unreaped child within a two-second window, then joins or
 * detaches the reader.
 */
#include "clipboard/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "base/thread_name.h"
#include "clipboard/payload_file.h"

extern char** environ;

namespace qv::clipboard {
namespace {

using namespace std::chrono_literals;
constexpr size_t kReadBuffer = 8192;
// The destructor's budget for the child to exit and for the reader to finish, checked every kStep.
constexpr auto kDestroyWindow = 2s;
constexpr auto kStep = 100ms;

// Line is the first well-formed report line, SecondLine any line after it and Oversize a line over
// kReportLineLimit. End marks the end of the stream or a first line without a newline or with
// invalid UTF-8.
enum class MessageKind { Line, SecondLine, Oversize, End };
struct Message {
  MessageKind kind;
  std::string text;
};

// What the reader thread hands over; shared so a detached reader never
// outlives what it writes to.
struct Channel {
  std::mutex mutex;
  std::deque<Message> messages;
  bool closed = false;
  // Atomic so the destructor can test it without taking the mutex.
  std::atomic<bool> reader_done{false};

  void send(Message m) {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
  }
  void close() {
    std::lock_guard lock(mutex);
    closed = true;
  }
  // nullopt with *closed set when nothing is queued and no more will come.
  std::optional<Message> take(bool* was_closed) {
    std::lock_guard lock(mutex);
    *was_closed = false;
    // closed is reported only once the queue is empty, so messages sent before close() are still
    // delivered.
    if (messages.empty()) {
      *was_closed = closed;
      return std::nullopt;
    }
    Message m = std::move(messages.front());
    messages.pop_front();
    return m;
  }
};

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // Up to and including "\n", at most limit bytes; the rest at end of stream;
  // empty at the end or on a read error.
  std::string next(size_t limit) {
    for (;;) {
      auto nl = pending_.find('\n');
      // A newline within the limit ends the line; for example, with pending "ab\ncd", take(3)
      // returns "ab\n" and keeps "cd".
      if (nl != std::string::npos && nl < limit) return take(nl + 1);
      // With no newline in the first limit bytes, exactly limit bytes are returned.
      if (pending_.size() >= limit) return take(limit);
      if (ended_) return take(pending_.size());
      char buf[kReadBuffer];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;  // end of stream, broken pipe or another read error
        continue;
      }
      pending_.append(buf, size_t(n));
    }
  }

 private:
  std::string take(size_t n) {
    std::string out = pending_.substr(0, n);
    pending_.erase(0, n);
    return out;
  }
  int fd_;
  std::string pending_;
  bool ended_ = false;
};

void reader_loop(int fd, std::shared_ptr<Channel> channel) {
  set_current_thread_name(kReaderThreadName);
  LineReader reader(fd);
  bool first = true;
  for (;;) {
    // Asking for one byte past the limit lets an oversized line be told apart from one exactly at
    // the limit.
    std::string line = reader.next(kReportLineLimit + 1);
    if (line.empty()) {
      channel->send({MessageKind::End, {}});
    } else if (line.size() > kReportLineLimit) {
      channel->send({MessageKind::Oversize, {}});
    } else if (!first) {
      channel->send({MessageKind::SecondLine, {}});
    } else if (line.back() != '\n' || !is_valid_utf8(line)) {
      channel->send({MessageKind::End, {}});
    } else {
      // Only a good first line keeps the loop going; every other message ends it.
      channel->send({MessageKind::Line, std::move(line)});
      first = false;
      continue;
    }
    break;
  }
  ::close(fd);
  // The pipe is closed and the channel closed before reader_done is set, so a poller that sees
  // reader_done also finds the channel closed.
  channel->close();
  channel->reader_done.store(true);
}

class HelperProcess final : public HelperChild {
 public:
  HelperProcess(pid_t pid, std::shared_ptr<Channel> channel, std::thread reader, Uuid expected, Clock& clock)
      : pid_(pid), channel_(std::move(channel)), reader_(std::move(reader)), expected_(expected), clock_(clock) {
    // Without a reader thread nothing can arrive, so the stream counts as ended from the start.
    if (!reader_.joinable()) end_of_stream_ = true;
  }

  ~HelperProcess() override {
    if (reaped_) {
      join_reader();
      return;
    }
    auto start = clock_.now();
    // A child not yet seen to exit, or whose state cannot be queried, is sent SIGKILL and polled
    // every kStep until kDestroyWindow. Once it has exited it is reaped and the reader joined.
    // Otherwise the reader gets the rest of the window, and it is joined if done or detached if
    // not; the shared Channel keeps what it writes to alive.
    auto state = exited();
    if (state != 1) {
      (void)::kill(pid_, SIGKILL);
      for (;;) {
        state = exited();
        if (state != 0 || clock_.now() - start >= kDestroyWindow) break;
        clock_.sleep_for(kStep);
      }
    }
    if (state == 1) {
      (void)::waitpid(pid_, nullptr, 0);
      join_reader();
      return;
    }
    while (reader_.joinable() && !channel_->reader_done.load() && clock_.now() - start < kDestroyWindow)
      clock_.sleep_for(kStep);
    if (!reader_.joinable()) return;
    if (channel_->reader_done.load()) reader_.join();
    else reader_.detach();
  }

  PollResult poll() override {
    bool closed = false;
    // Takes one message per call. A Line is judged at once, SecondLine or Oversize fail as
    // UnexpectedEof, and End or a closed empty queue marks the stream ended.
    if (auto m = channel_->take(&closed)) {
      if (m->kind == MessageKind::Line) return handle_line(m->text);
      if (m->kind != MessageKind::End) return failed(Category::UnexpectedEof);
      end_of_stream_ = true;
    } else if (closed) {
      end_of_stream_ = true;
    }
    const int state = exited();
    if (state < 0) return {PollResult::Kind::QueryError};
    if (state == 1) {
      // After exit the reader is joined, so all it sent is queued. Any Line still waiting is
      // judged before plain Exited is reported, so a report written just before exit still counts.
      join_reader();
      for (;;) {
        auto next = channel_->take(&closed);
        if (!next) break;
        if (next->kind == MessageKind::End) continue;
        if (next->kind == MessageKind::Line) return handle_line(next->text);
        return failed(Category::UnexpectedEof);
      }
      return {PollResult::Kind::Exited};
    }
    // A running child whose stream ended without a ready report fails as UnexpectedEof.
    if (end_of_stream_ && !ready_seen_) return failed(Category::UnexpectedEof);
    return {};
  }

  void kill() override {
    if (!reaped_) (void)::kill(pid_, SIGKILL);
  }

  bool wait() override {
    if (reaped_) return true;
    pid_t r;
    // EINTR is retried; only a waitpid that returns this pid counts as reaped.
    do {
      r = ::waitpid(pid_, nullptr, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    reaped_ = true;
    join_reader();
    return true;
  }

  bool ready_seen() const override { return ready_seen_; }

 private:
  // 1 exited, 0 running, -1 the query failed. The child stays collectable.
  int exited() {
    if (reaped_) return 1;
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so wait() or the destructor can still reap it.
    if (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return -1;
    return info.si_pid == pid_ ? 1 : 0;
  }

  void join_reader() {
    if (reader_.joinable()) reader_.join();
  }

  PollResult failed(Category c) { return {PollResult::Kind::Failed, c}; }

  PollResult handle_line(const std::string& line) {
    // Only the first report line is read; any later one fails as UnexpectedEof.
    if (line_received_) return failed(Category::UnexpectedEof);
    line_received_ = true;
    auto r = read_helper_event(line, expected_);
    if (r.kind == PollResult::Kind::Ready) ready_seen_ = true;
    return r;
  }

  pid_t pid_;
  std::shared_ptr<Channel> channel_;
  std::thread reader_;
  Uuid expected_;
  Clock& clock_;
  bool line_received_ = false;
  bool ready_seen_ = false;
  bool end_of_stream_ = false;
  bool reaped_ = false;
};

}  // namespace

// Accepts either an object with exactly the keys event and operationId plus an optional category,
// or a three-element array [event, id, category]. In both forms the category may be null. A parse
// error, a duplicate top-level key, an unknown key, a wrong type or an unknown category name all
// yield UnexpectedEof.
PollResult read_helper_event(const std::string& line, const Uuid& expected) {
  const PollResult eof{PollResult::Kind::Failed, Category::UnexpectedEof};
  Json value;
  try {
    // A repeated key of the report object makes it unreadable.
    bool duplicate = false;
    std::set<std::string> keys;
    auto cb = [&](int depth, Json::parse_event_t event, Json& parsed) {
      // depth 1 limits the duplicate check to the report object's own keys.
      if (event == Json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second)
        duplicate = true;
      return true;
    };
    value = Json::parse(line, cb);
    if (duplicate) return eof;
  } catch (...) {
    return eof;
  }
  std::string event, id;
  std::optional<Category> category;
  auto read_category = [&](const Json& c) {
    if (c.is_null()) return true;
    if (!c.is_string()) return false;
    category = category_from_name(c.get<std::string>());
    return category.has_value();
  };
  if (value.is_object()) {
    if (!value.contains("event") || !value.contains("operationId")) return eof;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() != "event" && it.key() != "operationId" && it.key() != "category") return eof;
    }
    if (!value["event"].is_string() || !value["operationId"].is_string()) return eof;
    if (value.contains("category") && !read_category(value["category"])) return eof;
    event = value["event"].get<std::string>();
    id = value["operationId"].get<std::string>();
  } else if (value.is_array() && value.size() == 3) {
    if (!value[0].is_string() || !value[1].is_string() || !read_category(value[2])) return eof;
    event = value[0].get<std::string>();
    id = value[1].get<std::string>();
  } else {
    return eof;
  }
  // The id is compared as text before the event is looked at, so a report for another id fails as
  // WrongOperationId even if it says ready.
  if (id != expected.str()) return {PollResult::Kind::Failed, Category::WrongOperationId};
  // "failed" without a category falls back to UnexpectedEof. "ready" with any category is
  // unreadable, while ["ready", id, null] leaves the category empty and gives Ready.
  if (event == "failed") return {PollResult::Kind::Failed, category.value_or(Category::UnexpectedEof)};
  if (event == "ready" && !category) return {PollResult::Kind::Ready};
  return eof;
}

std::optional<std::string> running_executable_path() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminator, so the returned length builds the string.
  if (n <= 0) return std::nullopt;
  return std::string(buf, size_t(n));
}

Result<HelperChildPtr, Category> spawn_helper_process(const std::string& program,
                                                      const std::vector<std::string>& argv, const Uuid& expected,
                                                      Clock& clock) {
  int out[2];
  // Both ends are close-on-exec. The dup2 onto descriptor 1 gives the child a copy without that
  // flag, so only its stdout holds the write end.
  if (::pipe2(out, O_CLOEXEC) != 0) return Err{Category::SpawnFailed};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of the core reaches the child (or the owner it leaves behind).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return Err{Category::SpawnFailed};
  }
  return adopt_helper_process(pid, out[0], expected, clock);
}

HelperChildPtr adopt_helper_process(pid_t pid, int report_fd, const Uuid& expected, Clock& clock) {
  auto channel = std::make_shared<Channel>();
  std::thread reader;
  // If the thread cannot start, the descriptor and the channel are closed, and HelperProcess
  // treats the stream as ended.
  try {
    reader = std::thread(reader_loop, report_fd, channel);
  } catch (...) {
    ::close(report_fd);
    channel->close();
  }
  return HelperChildPtr(std::make_unique<HelperProcess>(pid, std::move(channel), std::move(reader), expected, clock));
}

}  // namespace qv::clipboard
