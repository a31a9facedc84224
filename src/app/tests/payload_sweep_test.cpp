// Which leftovers the start-up sweep deletes.
#include "app/payload_sweep.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>

namespace qv::app {
namespace {
namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::minutes;

// Payload names take the form "quorvane-clipboard-<this id>-<suffix>".
constexpr const char* kId = "67e55044-10b1-426f-9247-bb680e5fe0c8";

class PayloadSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX of the local buffer and returns a pointer to it. dir_ copies it
    // into a path before the buffer goes out of scope.
    char tmpl[] = "/tmp/qv-sweep-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary ofstream is closed at the end of its statement, before set_mtime runs, so the
  // three-byte write cannot move the time set afterwards.
  void write(const std::string& name, std::chrono::system_clock::time_point mtime) {
    std::ofstream(dir_ / name) << "png";
    set_mtime(dir_ / name, mtime);
  }
  static void set_mtime(const fs::path& p, std::chrono::system_clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    struct timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  // Reads the inode flags, sets or clears FS_IMMUTABLE_FL, and writes them back. It returns false
  // if open or either ioctl fails, and the descriptor is closed on every path after a successful
  // open.
  static bool set_immutable(const fs::path& p, bool on) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  fs::path dir_;
  // Captured once per test, so every mtime and the sweep's notion of now share one reference
  // point.
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

// The age limit is inclusive: a file exactly 24 hours old goes, and one a minute younger stays.
// The remaining cases break the name's form in one way each: an empty suffix, a non-hex character,
// an id without dashes, an underscore for the dash, another prefix, or bytes that are not UTF-8.
TEST_F(PayloadSweep, DeletesOnlyPlainPayloadFilesAtLeastOneDayOld) {
  const std::string payload = std::string("quorvane-clipboard-") + kId + "-";
  struct Case {
    std::string name;
    std::chrono::system_clock::time_point mtime;
    bool deleted;
  } cases[] = {
      {payload + "a.png", now_ - hours(24), true},
      {payload + "b.png", now_ - hours(24) + minutes(1), false},
      {payload + "c.png", now_ + hours(2), false},
      {payload, now_ - hours(48), false},  // the name ends after the dash
      {"quorvane-clipboard-67e55044-10b1-426f-9247-bb680e5fe0cz-x", now_ - hours(48), false},
      {"quorvane-clipboard-67e5504410b1426f9247bb680e5fe0c8xxxx-x", now_ - hours(48), false},
      {std::string("quorvane-clipboard-") + kId + "_x", now_ - hours(48), false},
      {std::string("other-") + kId + "-x", now_ - hours(48), false},
      {payload + "\xff", now_ - hours(48), false},  // not UTF-8
  };
  for (const auto& c : cases) write(c.name, c.mtime);
  // A directory and a link with payload names, both old; the link's target too.
  fs::create_directory(dir_ / (payload + "dir"));
  set_mtime(dir_ / (payload + "dir"), now_ - hours(48));
  write("target", now_ - hours(48));
  fs::create_symlink(dir_ / "target", dir_ / (payload + "link"));
  set_mtime(dir_ / (payload + "link"), now_ - hours(48));

  sweep_stale_clipboard_payloads(dir_, now_);

  // symlink_status looks at the entry itself, so a remaining link counts as present whatever its
  // target's state.
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(dir_ / c.name)), c.deleted) << c.name;
  EXPECT_TRUE(fs::is_directory(dir_ / (payload + "dir")));
  EXPECT_TRUE(fs::is_symlink(dir_ / (payload + "link")));
  EXPECT_TRUE(fs::exists(dir_ / "target"));
}

TEST_F(PayloadSweep, PayloadNamesNeedTheDirectoryAndTheFullForm) {
  const fs::path name = std::string("quorvane-clipboard-") + kId + "-1";
  // A path directly in the directory yields the parsed id. A path one level deeper, or in another
  // directory, yields nothing.
  EXPECT_EQ(is_clipboard_payload_file(dir_ / name, dir_)->str(), kId);
  EXPECT_FALSE(is_clipboard_payload_file(dir_ / "sub" / name, dir_));
  EXPECT_FALSE(is_clipboard_payload_file(fs::path("/elsewhere") / name, dir_));
}

// A folder that cannot be read is left alone, and a file that cannot be
// deleted does not stop the sweep of the others.
TEST_F(PayloadSweep, AnUnreadableDirectoryOrUndeletableFileIsPassedOver) {
  write("plain", now_ - hours(30));
  EXPECT_NO_THROW(sweep_stale_clipboard_payloads(dir_ / "missing", now_));
  EXPECT_NO_THROW(sweep_stale_clipboard_payloads(dir_ / "plain", now_));  // not a folder

  const std::string stuck = std::string("quorvane-clipboard-") + kId + "-stuck";
  const std::string other = std::string("quorvane-clipboard-") + kId + "-other";
  write(stuck, now_ - hours(30));
  write(other, now_ - hours(30));
  // Root may delete anything in a folder it cannot write; an immutable file
  // stays for root as well.
  const bool as_root = ::geteuid() == 0;
  // For root, a read-only folder would not stop deletion, so the immutable flag is used instead.
  // Otherwise the folder is made 0500 so that nothing in it can be removed.
  if (as_root) {
    ASSERT_TRUE(set_immutable(dir_ / stuck, true)) << "cannot mark a file immutable here";
  } else {
    ::chmod(dir_.c_str(), 0500);
  }
  EXPECT_NO_THROW(sweep_stale_clipboard_payloads(dir_, now_));
  // The flag is cleared and the write bit restored so TearDown's remove_all can succeed. In the
  // root case, "other" being gone shows the sweep carried on past the stuck file.
  if (as_root) {
    set_immutable(dir_ / stuck, false);
    EXPECT_FALSE(fs::exists(dir_ / other));
  } else {
    ::chmod(dir_.c_str(), 0700);
  }
  EXPECT_TRUE(fs::exists(dir_ / stuck));
}

}  // namespace
}  // namespace qv::app
