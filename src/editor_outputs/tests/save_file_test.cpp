// Saving exported bytes: the check order and its texts, the folder rules, the
// atomic write and the never-replace naming.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor_outputs/save_file.h"

namespace qv::editor_outputs {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory under /tmp, made canonical so that the canonical paths
// save_file returns compare equal. The directory is removed afterwards.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-save-XXXXXX";
    root_ = fs::canonical(::mkdtemp(tmpl));
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> entries(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

std::vector<uint8_t> bytes(std::size_t n, uint8_t fill = 7) { return std::vector<uint8_t>(n, fill); }
std::vector<uint8_t> text(std::string_view s) { return {s.begin(), s.end()}; }

// Exactly kMaxSaveBytes is accepted; one byte more is refused.
TEST_F(SaveFile, SizeLimitIsCheckedFirstAndAtExactlyFiftyMebibytes) {
  auto exact = save_file(at("new/big.png"), bytes(kMaxSaveBytes));
  ASSERT_TRUE(exact.ok()) << exact.error();
  EXPECT_EQ(fs::file_size(*exact), kMaxSaveBytes);

  struct Case {
    std::size_t size;
    const char* text;
  } cases[] = {
      {kMaxSaveBytes + 1, "File size (50 MB) exceeds maximum allowed (50 MB)"},
      {std::size_t(120) << 20, "File size (120 MB) exceeds maximum allowed (50 MB)"},
  };
  for (const auto& c : cases) {
    // The path would fail later checks: the size text comes first and nothing is created.
    auto r = save_file(at("untouched/a..b.png"), bytes(c.size));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.text);
  }
  // The size refusal comes before any folder is made.
  EXPECT_FALSE(fs::exists(root_ / "untouched"));
}

TEST_F(SaveFile, PathChecksAnswerInTheirOrder) {
  std::ofstream(root_ / "plain") << "x";
  struct Case {
    std::string path;
    std::string prefix;
  } cases[] = {
      {"", "Invalid path: no parent directory"},
      {"/", "Invalid path: no parent directory"},
      {"shot.png", "Invalid path: "},
      {"~/shots/x.png", "Invalid path: "},
      {at("plain/sub/x.png"), "Failed to create directory: Not a directory"},
      {at("folder/.."), "Invalid filename"},
      {at("a..b.png"), "Invalid path: directory traversal not allowed"},
  };
  for (const auto& c : cases) {
    auto r = save_file(c.path, bytes(3));
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().rfind(c.prefix, 0), 0u) << c.path << ": " << r.error();
  }
  // A relative folder is refused before anything is created below the working folder.
  EXPECT_FALSE(fs::exists("~"));
  // Folders made before the file-name check stay, as nothing else is written.
  EXPECT_TRUE(fs::is_directory(root_ / "folder"));
}

TEST_F(SaveFile, WritesIntoANewFolderChainAndAnswersTheCanonicalPath) {
  fs::create_directories(root_ / "real");
  fs::create_symlink(root_ / "real", root_ / "link");
  struct Case {
    std::string path;
    fs::path written;
  } cases[] = {
      {at("one/two/three/shot.png"), root_ / "one/two/three/shot.png"},
      {at("dir/sub/../x.png"), root_ / "dir/x.png"},
      {at("link/y.png"), root_ / "real/y.png"},
  };
  for (const auto& c : cases) {
    auto r = save_file(c.path, text("png"));
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
    EXPECT_EQ(*r, c.written.string());
    EXPECT_EQ(read(c.written), "png");
  }
  struct stat st {};
  ASSERT_EQ(::stat((root_ / "dir/x.png").c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and then restored at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  // The new file gets 0666 less the umask: 0644 under a 022 umask.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(SaveFile, AFailedWriteKeepsTheOldFileWholeAndLeavesNothingBehind) {
  fs::create_directories(root_ / "out");
  std::ofstream(root_ / "out/shot.png") << "old contents";
  int calls = 0;
  // The first write goes through and the second fails with ENOSPC, so the failure lands partway
  // through the data.
  WriteFn failing = [&](int fd, const uint8_t* data, std::size_t size) -> ssize_t {
    if (++calls == 2) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  };
  // 3 MiB of data, so the write needs more calls than the first.
  auto r = save_file(at("out/shot.png"), bytes(3 << 20), {}, failing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to save file: No space left on device");
  EXPECT_EQ(read(root_ / "out/shot.png"), "old contents");
  // The partial temporary file is gone, and the old file is untouched.
  EXPECT_EQ(entries(root_ / "out"), std::vector<std::string>{"shot.png"});

  // A normal save after the failure replaces the contents in place.
  auto replaced = save_file(at("out/shot.png"), text("new"));
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  EXPECT_EQ(read(root_ / "out/shot.png"), "new");
  EXPECT_EQ(entries(root_ / "out"), std::vector<std::string>{"shot.png"});
}

TEST_F(SaveFile, NeverReplaceTakesTheFirstFreeNumberedName) {
  std::ofstream(root_ / "shot.png") << "first";
  std::ofstream(root_ / "shot_2.png") << "second";
  std::ofstream(root_ / "noext") << "x";
  struct Case {
    const char* name;
    const char* written;
  } cases[] = {{"shot.png", "shot_3.png"}, {"fresh.png", "fresh.png"}, {"noext", "noext_2"}};
  for (const auto& c : cases) {
    auto r = save_file(at(c.name), text("n"), SaveOptions{.no_replace = true});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, at(c.written));
  }
  EXPECT_EQ(read(root_ / "shot.png"), "first");
  EXPECT_EQ(read(root_ / "shot_2.png"), "second");
  EXPECT_EQ(entries(root_), (std::vector<std::string>{"fresh.png", "noext", "noext_2", "shot.png", "shot_2.png",
                                                      "shot_3.png"}));
}

}  // namespace
}  // namespace qv::editor_outputs
