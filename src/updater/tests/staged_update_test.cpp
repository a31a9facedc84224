/*
 * Tests StagedUpdate in a scratch folder per process that holds a 1 MiB target with mode 0755. The
 * cases check that the staged file stays private until install and that it is deleted if never
 * installed. They also check that a concurrent reader never sees a partly replaced program, and
 * that an unwritable folder is named.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "updater/staged_update.h"

namespace qv::updater {
namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Staged : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("staged-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    target_ = dir_ / "quorvane";
    std::ofstream(target_, std::ios::binary) << old_;
    fs::permissions(target_, fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Counts every entry in dir_, so a leftover staged file shows up as a second entry.
  size_t files() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  fs::path dir_, target_;
  std::string old_ = std::string(1 << 20, 'o');
  // new_ differs from old_ in both bytes and length (it is 4 bytes longer), so a torn file can
  // match neither.
  std::string new_ = std::string(1 << 20, 'n') + "more";
};

TEST_F(Staged, TheStagedFileIsPrivateAndNotExecutableUntilInstalled) {
  auto staged = StagedUpdate::create(target_);
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ((*staged)->path().parent_path(), dir_);
  struct stat st {};
  ASSERT_EQ(::stat((*staged)->path().c_str(), &st), 0);
  // The file is owner-only and not executable before install.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE((*staged)->write(new_));
  ASSERT_TRUE((*staged)->install().ok());
  EXPECT_EQ(read(target_), new_);
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Destroying the object after install must leave the installed target as the only file.
  staged->reset();
  EXPECT_EQ(files(), 1u);
}

TEST_F(Staged, AnUninstalledDownloadIsDeletedAndTheProgramUntouched) {
  {
    auto staged = StagedUpdate::create(target_);
    ASSERT_TRUE(staged.ok()) << staged.error();
    ASSERT_TRUE((*staged)->write("partial"));
    // Two entries: the target and the staged file.
    EXPECT_EQ(files(), 2u);
  }
  // Leaving the scope ran the destructor, which removed the uninstalled file.
  EXPECT_EQ(files(), 1u);
  EXPECT_EQ(read(target_), old_);
}

TEST_F(Staged, ReadersSeeTheOldOrTheNewProgramNeverAPart) {
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      auto text = read(target_);
      // Any read that equals neither full program counts as torn.
      if (text != old_ && text != new_) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 20; ++i) {
    auto staged = StagedUpdate::create(target_);
    ASSERT_TRUE(staged.ok()) << staged.error();
    // Contents alternate, so every install really changes the target.
    ASSERT_TRUE((*staged)->write(i % 2 ? old_ : new_));
    ASSERT_TRUE((*staged)->install().ok());
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // At least one read must have happened, or the torn count would prove nothing.
  EXPECT_GT(reads.load(), 0);
}

TEST_F(Staged, AnUnwritableFolderIsNamed) {
  // Not writable even for root.
  auto staged = StagedUpdate::create("/sys/quorvane");
  ASSERT_FALSE(staged.ok());
  EXPECT_EQ(staged.error(),
            "Cannot install the update: the folder /sys is not writable. Update Quorvane through the package manager "
            "that installed it.");
}

}  // namespace
}  // namespace qv::updater
