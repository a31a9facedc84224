// A program that registers only the single-instance plugin: the first start
// prints "first" and then one JSON line {argv, cwd} per hand-over; a later
// start hands over and ends with the plugin's exit code.
#include <unistd.h>

#include <cstdio>

#include "plugins/plugins.h"
#include "plugins/tests/support/test_app.h"

int main() {
  auto app = std::make_shared<qv::plugins::testing::TestApp>();
  auto plugin = qv::plugins::single_instance(
      [](qv::shell::App&, const std::vector<std::string>& argv, const std::string& cwd) {
        std::printf("%s\n", qv::Json({{"argv", argv}, {"cwd", cwd}}).dump().c_str());
        std::fflush(stdout);
      });
  if (!plugin->initialize(*app).ok()) return 2;
  std::printf("first\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
