/*
 * Tests the path helpers: XDG data and user folders derived from a PathEnv, and private folders
 * and files that must end up owned by the effective user with modes 0700 or 0600 and never reached
 * through a link. Fixture tests run inside a fresh folder under /tmp that is removed afterwards.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace qv::platform {
namespace {
namespace fs = std::filesystem;

class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-paths-XXXXXX";
    // mkdtemp rewrites the X's in tmpl in place and returns it, so root_ is the newly created
    // folder.
    root_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST(DataHome, FollowsXdgRulesAndAddsTheIdentifier) {
  struct Case {
    PathEnv env;
    std::string expected;
  } cases[] = {
      {{"/home/u", "/data", {}, {}}, "/data/app.quorvane"},
      {{"/home/u", {}, {}, {}}, "/home/u/.local/share/app.quorvane"},
      {{"/home/u", "relative/dir", {}, {}}, "/home/u/.local/share/app.quorvane"},
  };
  for (const auto& c : cases) {
    auto dir = app_local_data_dir(c.env);
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir->string(), c.expected);
  }
  // With no home folder there is nothing to fall back on, so this fails.
  EXPECT_FALSE(app_local_data_dir(PathEnv{}).ok());
}

TEST_F(TempRoot, UserDirsComeFromTheConfigFileWithHomeDefaults) {
  fs::create_directories(root_ / "cfg");
  // $HOME in the config file is replaced by the env's home, while an absolute entry is taken as it
  // stands.
  std::ofstream(root_ / "cfg" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  << "XDG_PICTURES_DIR=\"/srv/pics\"\n";
  PathEnv env{root_.string(), {}, (root_ / "cfg").string(), {}};
  EXPECT_EQ(*user_dir(UserDir::Desktop, env), root_ / "Schreibtisch");
  EXPECT_EQ(*user_dir(UserDir::Pictures, env), fs::path("/srv/pics"));

  // The config folder holds no user-dirs file here, so the defaults under home apply.
  PathEnv bare{root_.string(), {}, (root_ / "none").string(), {}};
  EXPECT_EQ(*user_dir(UserDir::Desktop, bare), root_ / "Desktop");
  EXPECT_EQ(*user_dir(UserDir::Pictures, bare), root_ / "Pictures");
  EXPECT_FALSE(user_dir(UserDir::Desktop, PathEnv{}).has_value());
}

TEST_F(TempRoot, PrivateDirIsCreatedUnderTheRuntimeDirWithMode0700) {
  fs::create_directory(root_ / "run");
  ::chmod((root_ / "run").c_str(), 0700);
  // The fourth field is the runtime folder; it was made 0700 just above, which lets it be used.
  PathEnv env{"/home/u", {}, {}, (root_ / "run").string()};
  // The second argument is the root used when the runtime folder cannot be.
  auto dir = private_temp_dir(env, root_);
  ASSERT_TRUE(dir.ok()) << dir.error();
  EXPECT_EQ(*dir, root_ / "run" / "quorvane");
  struct stat st {};
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempRoot, UnsafeRuntimeDirFallsBackAndTheFallbackIsOursOnly) {
  fs::create_directory(root_ / "run");
  ::chmod((root_ / "run").c_str(), 0755);  // open to others: not used
  PathEnv env{"/home/u", {}, {}, (root_ / "run").string()};
  auto dir = private_temp_dir(env, root_);
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The fallback adds the effective uid to the name, so uid 1000 gives root_/quorvane-1000.
  EXPECT_EQ(*dir, root_ / ("quorvane-" + std::to_string(::geteuid())));

  // A link planted at the fallback name is never used, nor is its target changed.
  fs::path other = root_ / "other";
  fs::remove(*dir);
  fs::create_directory(other);
  ::chmod(other.c_str(), 0755);
  fs::create_directory_symlink(other, *dir);
  auto linked = private_temp_dir(env, root_);
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error(), dir->string() + ": is a link");
  struct stat st {};
  // stat follows the link, so this checks that the target's own mode is still 0755.
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // A folder of ours that others may enter is made private again.
  fs::remove(*dir);
  fs::create_directory(*dir);
  ::chmod(dir->c_str(), 0777);
  ASSERT_TRUE(private_temp_dir(env, root_).ok());
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A plain file in its place is refused.
  fs::remove(*dir);
  std::ofstream(*dir) << "x";
  EXPECT_FALSE(private_temp_dir(env, root_).ok());

  // An absolute $TMPDIR takes the place of the default root; a relative one does not.
  fs::create_directory(root_ / "tmp");
  env.tmpdir = (root_ / "tmp").string();
  // The default root given here does not exist, so the result can only come from $TMPDIR.
  EXPECT_EQ(*private_temp_dir(env, "/nonexistent"), root_ / "tmp" / ("quorvane-" + std::to_string(::geteuid())));
  env.tmpdir = "tmp";
  fs::remove(*dir);
  EXPECT_EQ(*private_temp_dir(env, root_), *dir);
}

TEST_F(TempRoot, AFolderOfAnotherUserIsRefused) {
  fs::path theirs = root_ / "theirs";
  // As root, a folder given to uid 65534 stands for another user's; otherwise / is owned by root
  // and serves instead.
  if (::geteuid() == 0) {
    fs::create_directory(theirs);
    ::chmod(theirs.c_str(), 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  } else {
    theirs = "/";  // root's
  }
  auto dir = ensure_private_dir(theirs);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error(), theirs.string() + ": owned by another user");
}

TEST_F(TempRoot, DataFoldersAreCreatedPrivate) {
  const fs::path data = root_ / "share" / "app.quorvane";
  ASSERT_TRUE(create_dirs_0700(data).ok());
  // Every level that create_dirs_0700 makes gets 0700, not only the last one.
  for (const auto& dir : {root_ / "share", data}) {
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  EXPECT_TRUE(create_dirs_0700(data).ok());  // already there
  std::ofstream(root_ / "file") << "x";
  EXPECT_FALSE(create_dirs_0700(root_ / "file").ok());
}

TEST_F(TempRoot, PrivateFilesAreExclusiveAndNeverFollowLinks) {
  auto fd = create_private_file(root_ / "a");
  ASSERT_TRUE(fd.ok());
  struct stat st {};
  ::fstat(*fd, &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::close(*fd);
  EXPECT_FALSE(create_private_file(root_ / "a").ok());
  // A link to a missing target: following it would create that target.
  fs::create_symlink(root_ / "target", root_ / "link");
  EXPECT_FALSE(create_private_file(root_ / "link").ok());
  EXPECT_FALSE(fs::exists(root_ / "target"));
}

}  // namespace
}  // namespace qv::platform
