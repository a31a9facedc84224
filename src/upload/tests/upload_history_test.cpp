// The history file: its exact bytes, the limit, what is unreadable, and how
// adds and clears meet.
#include "upload/upload_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace qv::upload {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under /tmp, but the data folder itself is not created, so tests
// see the history code create it.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-history-XXXXXX";
    // mkdtemp rewrites tmpl in place with a unique name, and root_ copies it before tmpl goes out
    // of scope.
    root_ = ::mkdtemp(tmpl);
    dir_ = root_ / "data" / "app.quorvane";
    // This DataDir always succeeds, so folder failures in these tests come only from the file
    // system.
    data_dir_ = [this]() -> Result<fs::path> { return dir_; };
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return dir_ / kHistoryFile; }
  // Creates the folder first so a test can plant a file before any history call.
  void write(const std::string& text) {
    fs::create_directories(dir_);
    std::ofstream(file(), std::ios::binary) << text;
  }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A failed read is reported as a test failure and yields an empty list, so callers need no check
  // of their own.
  std::vector<UploadRecord> get() {
    auto r = get_upload_history(data_dir_);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : std::vector<UploadRecord>{};
  }
  void add(const UploadRecord& r, uint64_t now = 1700000000) {
    auto s = add_upload_history(data_dir_, r, now);
    ASSERT_TRUE(s.ok()) << s.error();
  }
  static UploadRecord record(int n) {
    return {"https://i.test/" + std::to_string(n), "https://del.test/" + std::to_string(n), "imgbb",
            static_cast<uint64_t>(n)};
  }
  // Lists the copies that add sets aside; rfind at position 0 is a starts-with test on the file
  // name.
  std::vector<fs::path> kept_copies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("upload-history.json.bad-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path root_, dir_;
  DataDir data_dir_;
};

TEST_F(History, FileIsWrittenInItsExactPrettyForm) {
  add({"https://i.test/b", std::nullopt, "imgbb", 0});
  add({"https://i.test/\xc3\xa9\xe6\x97\xa5?q=\"x\"\\y", "tab\there\x01\x1f\n", "imgbb", 18446744073709551615ull});
  EXPECT_EQ(read(file()),
            "{\n"
            "  \"records\": [\n"
            "    {\n"
            "      \"url\": \"https://i.test/\xc3\xa9\xe6\x97\xa5?q=\\\"x\\\"\\\\y\",\n"
            "      \"delete_hash\": \"tab\\there\\u0001\\u001f\\n\",\n"
            "      \"provider\": \"imgbb\",\n"
            "      \"timestamp\": 18446744073709551615\n"
            "    },\n"
            "    {\n"
            "      \"url\": \"https://i.test/b\",\n"
            "      \"delete_hash\": null,\n"
            "      \"provider\": \"imgbb\",\n"
            "      \"timestamp\": 0\n"
            "    }\n"
            "  ]\n"
            "}");
  // The file must be readable and writable by its owner alone.
  struct stat st{};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Reading back restores the control characters and the null hash exactly.
  auto back = get();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].delete_hash, "tab\there\x01\x1f\n");
  EXPECT_EQ(back[1].delete_hash, std::nullopt);
}

// A get with no file creates the folder and returns empty, but writes no file.
TEST_F(History, NoFileReadsEmptyAndTheFolderIsCreated) {
  EXPECT_TRUE(get().empty());
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_FALSE(fs::exists(file()));
  add(record(1));
  EXPECT_EQ(get(), std::vector<UploadRecord>{record(1)});
}

// From 50 and from 60 stored records, one add leaves 50: the new record, then the stored list in
// its order cut after index 48, so a file already over the limit is trimmed too.
TEST_F(History, KeepsTheNewestFifty) {
  for (size_t start : {50u, 60u}) {
    std::vector<UploadRecord> old;
    for (size_t i = 0; i < start; ++i) old.push_back(record(static_cast<int>(i)));
    write(*write_history_text(old));
    add(record(999));
    auto now = get();
    ASSERT_EQ(now.size(), 50u) << start;
    EXPECT_EQ(now.front(), record(999));
    EXPECT_EQ(now.back(), record(48));
  }
}

// Unknown keys, in a record or at the top, are ignored on read, and an absent delete_hash reads as
// nullopt.
TEST_F(History, RecordsReadByTheirRules) {
  write(R"({"records": [{"url": "u", "provider": "p", "timestamp": 5, "extra": {"a": 1}}], "other": true})");
  ASSERT_EQ(get(), (std::vector<UploadRecord>{{"u", std::nullopt, "p", 5}}));
  add(record(1));
  // The extra key is gone, the missing hash is written as null.
  std::string text = read(file());
  EXPECT_EQ(text.find("extra"), std::string::npos);
  // The search text pins the exact indentation as well as the null.
  EXPECT_NE(text.find("\"delete_hash\": null,\n      \"provider\": \"p\""), std::string::npos);
}

// Get reads each text as empty and leaves the file untouched; the next add sets it aside as
// .bad-<now> with mode 0600 and writes a fresh file holding only the new record.
TEST_F(History, AnUnreadableTextReadsEmptyAndIsKeptAsideByTheNextAdd) {
  const char* bad[] = {
      "not json",
      "{}",
      R"({"records": {}})",
      R"({"records": [{"url": "u", "provider": "p"}]})",
      R"({"records": [{"url": "u", "provider": "p", "timestamp": -1}]})",
      R"({"records": [{"url": "u", "provider": "p", "timestamp": 1.5}]})",
      R"({"records": [{"url": "u", "provider": "p", "timestamp": 18446744073709551616}]})",
      R"({"records": [{"url": 1, "provider": "p", "timestamp": 1}]})",
      R"({"records": [{"url": "u", "delete_hash": 3, "provider": "p", "timestamp": 1}]})",
      R"({"records": [{"url": "u", "url": "v", "provider": "p", "timestamp": 1}]})",
      R"({"records": []} trailing)",
      R"({"records": [], "records": []})",
      "[]",
  };
  uint64_t now = 1700000000;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Wiping the folder each round keeps exactly one copy to find, and ++now gives each round its
    // own suffix.
    fs::remove_all(dir_);
    write(text);
    EXPECT_TRUE(get().empty());
    EXPECT_EQ(read(file()), text);
    add(record(7), ++now);
    EXPECT_EQ(get(), std::vector<UploadRecord>{record(7)});
    auto kept = kept_copies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename(), "upload-history.json.bad-" + std::to_string(now));
    EXPECT_EQ(read(kept[0]), text);
    struct stat st{};
    ASSERT_EQ(::stat(kept[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// Unlike the texts above, bad UTF-8 makes get fail with an error, yet add still sets the file
// aside.
TEST_F(History, InvalidUtf8IsAReadErrorForGetAndKeptAsideByAdd) {
  write("{\"records\": [\xff]}");
  auto r = get_upload_history(data_dir_);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to read history: stream did not contain valid UTF-8");
  add(record(1));
  EXPECT_EQ(kept_copies().size(), 1u);
}

// With a directory at the file's path, every call fails and nothing is moved or removed.
TEST_F(History, ADirectoryInItsPlaceIsReportedAndLeftAlone) {
  fs::create_directories(file());
  auto g = get_upload_history(data_dir_);
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error(), "Failed to read history: Is a directory");
  auto a = add_upload_history(data_dir_, record(1), 1);
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error(), "Failed to write history: Is a directory");
  auto c = clear_upload_history(data_dir_);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error().rfind("Failed to clear history: ", 0), 0u) << c.error();
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_TRUE(kept_copies().empty());
}

// The data-dir lookup fails first, with its text behind a fixed prefix; then a plain file at the
// folder path makes folder creation fail.
TEST_F(History, FolderFailuresComeFirst) {
  DataDir none = []() -> Result<fs::path> { return Err_text("no home"); };
  EXPECT_EQ(get_upload_history(none).error(), "No app data dir: no home");
  EXPECT_EQ(add_upload_history(none, record(1), 1).error(), "No app data dir: no home");
  EXPECT_EQ(clear_upload_history(none).error(), "No app data dir: no home");
  fs::create_directories(root_ / "data");
  std::ofstream(root_ / "data" / "app.quorvane") << "a file";
  EXPECT_EQ(get_upload_history(data_dir_).error().rfind("Failed to create data dir: ", 0), 0u);
}

// Clearing with no file at all still succeeds.
TEST_F(History, ClearRemovesTheFileAndIsQuietWithoutOne) {
  EXPECT_TRUE(clear_upload_history(data_dir_).ok());
  add(record(1));
  EXPECT_TRUE(clear_upload_history(data_dir_).ok());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(get().empty());
}

// Two threads add 20 records each; all 40 stay under the limit of 50, so no add may lose another's
// record, and none may take a half-written file for an unreadable one.
TEST_F(History, ConcurrentAddsKeepEveryRecord) {
  constexpr int kPerThread = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto s = add_upload_history(data_dir_, record(t * 100 + i), 1);
        EXPECT_TRUE(s.ok());
      }
    });
  for (auto& th : threads) th.join();
  auto all = get();
  EXPECT_EQ(all.size(), 2u * kPerThread);
  EXPECT_TRUE(kept_copies().empty());
}

}  // namespace
}  // namespace qv::upload
