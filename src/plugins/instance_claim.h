#pragma once
// Being the one running instance of the program for this user's session. The
// first process owns an endpoint (the D-Bus name app.quorvane.SingleInstance
// on the session bus, or, without a bus, a Unix socket guarded by a lock file
// in the private runtime folder); a later process hands its arguments and
// working directory to it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::plugins {

struct Handover {
  std::vector<std::string> argv;
  std::string cwd;
};

// Runs on the endpoint's own thread for each hand-over; its answer goes back
// to the later process.
using HandoverFn = std::function<Status(const Handover&)>;

// Stops serving the endpoint when destroyed.
class InstanceEndpoint {
 public:
  virtual ~InstanceEndpoint() = default;
};

struct Claim {
  enum class State {
    First,        // endpoint is ours; hand-overs arrive at the callback
    HandedOver,   // another instance runs and took our arguments
    Failed,       // another instance runs but the hand-over failed
    Unavailable,  // neither a bus nor a private folder: run unguarded
  };
  State state = State::Unavailable;
  std::unique_ptr<InstanceEndpoint> endpoint;
  std::string message;  // Failed, Unavailable
};

enum class Channel { Auto, Socket };

// id names the endpoint ("app.quorvane"). Auto takes the session bus when one
// is reachable, else the socket.
Claim claim_instance(const std::string& id, const Handover& mine, HandoverFn on_handover,
                     Channel channel = Channel::Auto);

// This process's arguments (/proc/self/cmdline) and working directory.
Handover this_process();

}  // namespace qv::plugins
