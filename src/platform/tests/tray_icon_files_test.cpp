// Which icon files a start sweeps from the private folder.
#include "platform/tray_icon_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace qv::platform {
namespace {
namespace fs = std::filesystem;

// A process id that no process has now: a child that has ended and been reaped.
pid_t ended_pid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(TrayIconFiles, OnlyFilesOfEndedProcessesAreSwept) {
  char tmpl[] = "/tmp/qv-tray-icons-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const pid_t gone = ended_pid();
  const std::string crashed = tray_icon_name(gone) + ".png";
  const std::string mine = tray_icon_name(::getpid()) + ".png";
  for (const auto& name : {crashed, mine, tray_icon_name(gone) + ".txt", std::string("quorvane-tray-x.png"),
                           std::string("quorvane-tray-.png"), std::string("other.png")})
    std::ofstream(dir / name) << "png";
  fs::create_directory(dir / (tray_icon_name(gone) + "9.png"));  // a folder, not a file
  const pid_t also_gone = ended_pid();
  fs::create_symlink(dir / "other.png", dir / (tray_icon_name(also_gone) + ".png"));

  sweep_stale_tray_icons(dir);

  EXPECT_FALSE(fs::exists(dir / crashed));
  for (const auto& name : {mine, tray_icon_name(gone) + ".txt", std::string("quorvane-tray-x.png"),
                           std::string("quorvane-tray-.png"), std::string("other.png"),
                           tray_icon_name(gone) + "9.png"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_symlink(dir / (tray_icon_name(also_gone) + ".png")));
  sweep_stale_tray_icons(dir / "missing");  // an absent folder is no error
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::platform
