/*
 * Provides shared pieces for the benchmarks that pit a core client against a command-line peer on
 * the loopback HTTPS host. There is a median of timing samples, a start of the host that reports
 * its error on stderr, and a wall-clock timer that forks and execs a program found on PATH. The
 * timer counts only a zero exit status as success.
 */
#include "loopback_bench.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qv::bench {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With an even count the two middle samples are averaged: {1, 2, 3, 10} gives 2.5.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool start_loopback(net::testing::LoopbackHttpsServer& server) {
  auto started = server.start();
  if (!started.ok()) std::fprintf(stderr, "loopback server: %s\n", started.error().c_str());
  return started.ok();
}

double timed_run(const std::vector<std::string>& argv) {
  // Built before the fork: the child only execs.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    // Exit code 127 marks an exec that failed, so the parent reports the program as failed.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) status = -1;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv.front().c_str());
    return -1;
  }
  return ms;
}

}  // namespace qv::bench
