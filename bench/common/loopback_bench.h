#pragma once
// Helpers of the benchmarks that compare a core client with a command-line
// peer against the loopback HTTPS host.

#include <string>
#include <vector>

#include "net/tests/tls_test_server.h"

namespace qv::bench {

double median(std::vector<double> v);

// Starts the host; says why on stderr and returns false when it could not.
bool start_loopback(net::testing::LoopbackHttpsServer& server);

// Runs argv (looked up on PATH) to its end and returns the milliseconds it
// took; a program that fails is named on stderr and returns a negative time.
double timed_run(const std::vector<std::string>& argv);

}  // namespace qv::bench
