/*
 * Tests the payload-file layer: the "dev:ino" identity text, which names count as payload files,
 * the private file that creation leaves behind, and the checks that gate scrubbing and removal.
 * PayloadFileTest builds names that already match kId in a fresh scratch folder, so each check
 * fails only for the metadata or identity the case changes. The last test moves, replaces and
 * links the path under a live file handle. It shows that scrub, remove and retry act only while
 * the path still leads to the inode recorded at creation.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clipboard/payload_file.h"
#include "temp_dir.h"

namespace qv::clipboard {
namespace {

using testing::read_file;
using testing::ScratchDir;
using testing::write_file;
namespace fs = std::filesystem;

// A fixed id keeps every built name predictable; the name tests below also depend on its text
// form.
const Uuid kId = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");

// Taken together, the cases give the rules. Exactly one colon with a number on each side. At most
// one leading '+' per number, and no minus sign or space. The whole unsigned 64-bit range is
// accepted, so 2^64 − 1 parses and 2^64 is refused.
TEST(PayloadIdentityText, ParsesTwoDecimalNumbersAroundOneColon) {
  struct Case {
    const char* text;
    std::optional<PayloadIdentity> parsed;
  };
  const Case cases[] = {
      {"2049:131", PayloadIdentity{2049, 131}},
      {"+7:+8", PayloadIdentity{7, 8}},
      // Device numbers use all 64 bits on Linux.
      {"18446744073709551615:1", PayloadIdentity{~0ull, 1}},
      {"18446744073709551616:1", std::nullopt},
      {":1", std::nullopt},
      {"1:", std::nullopt},
      {"1:2:3", std::nullopt},
      {"-1:2", std::nullopt},
      {"1: 2", std::nullopt},
      {"++1:2", std::nullopt},
      {"12", std::nullopt},
  };
  // text() prints the canonical form, so "+7:+8" would print as "7:8" while "2049:131" round-trips
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(parse_payload_identity(c.text), c.parsed) << c.text;
  EXPECT_EQ((PayloadIdentity{2049, 131}.text()), "2049:131");
}

// The name is the prefix, the id, a dash and a suffix of at least one byte, and it must sit
// directly in the given folder. An upper-case id is read as the same id. With the 36-byte id text
// and the dash, the 56-byte total leaves 19 bytes for the prefix.
TEST(PayloadName, AcceptsOnlyTheOperationsNameDirectlyInTheTempDir) {
  const fs::path dir = "/run/user/1000/quorvane";
  const std::string exact = std::string(kPayloadPrefix) + kId.str() + "-";  // 56 bytes
  std::string upper = std::string(kPayloadPrefix) + "67E55044-10B1-426F-9247-BB680E5FE0C8-x";
  EXPECT_EQ(exact.size(), 56u);
  EXPECT_FALSE(is_clipboard_payload_file(dir / exact, dir));
  EXPECT_EQ(is_clipboard_payload_file(dir / (exact + "a"), dir), kId);
  EXPECT_EQ(is_clipboard_payload_file(dir / upper, dir), kId);
  EXPECT_FALSE(is_clipboard_payload_file(dir / "sub" / (exact + "a"), dir));
  // substr(0, 55) drops the dash, so the suffix separator becomes an underscore and the name is
  // refused.
  EXPECT_FALSE(is_clipboard_payload_file(dir / (exact.substr(0, 55) + "_a"), dir));
  // A suffix made of a single 0xFF byte is refused even though it is one byte long.
  EXPECT_FALSE(is_clipboard_payload_file(dir / (exact + "\xff"), dir));
}

// named() yields names that pass is_clipboard_payload_file for kId inside dir(), so check results
// below turn on file type, size and id alone.
class PayloadFileTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  fs::path dir() const { return scratch_.path(); }
  fs::path named(const std::string& suffix = "abcdef") const {
    return dir() / (std::string(kPayloadPrefix) + kId.str() + "-" + suffix);
  }
};

// The check on filename size is 62 bytes, which is the 56-byte prefix-id-dash part plus a 6-byte
// suffix chosen by create_payload_file. The mode must be exactly owner read/write, and the
// identity must equal lstat's device and inode.
TEST_F(PayloadFileTest, CreatesAPrivateFileNamedAfterTheOperation) {
  const std::string png = "\x89PNG-bytes";
  auto file = create_payload_file(dir(), kId, std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->path().filename().string().size(), 62u);
  EXPECT_EQ(is_clipboard_payload_file(file->path(), dir()), kId);
  struct stat st {};
  ASSERT_EQ(::lstat(file->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ((PayloadIdentity{st.st_dev, st.st_ino}), file->identity());
  EXPECT_EQ(read_file(file->path()), png);
}

// The files are one regular file, a symlink to it, a directory, an empty file, sparse files at the
// size limit and one byte over, and a FIFO. All carry kId names, so only type and size decide each
// result.
TEST_F(PayloadFileTest, MetadataCheckRefusesLinksDirectoriesAndSizesOutOfRange) {
  auto regular = named("a");
  write_file(regular, "x");
  auto link = named("b");
  fs::create_symlink(regular, link);
  auto sub = named("c");
  fs::create_directory(sub);
  auto empty = named("d");
  write_file(empty, "");
  auto largest = named("e");
  write_file(largest, "");
  fs::resize_file(largest, kMaxPayloadBytes);
  auto too_large = named("f");
  write_file(too_large, "");
  fs::resize_file(too_large, kMaxPayloadBytes + 1);
  auto fifo = named("g");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_TRUE(check_payload_path(regular, dir(), kId, false).ok());
  EXPECT_TRUE(check_payload_path(largest, dir(), kId, false).ok());
  EXPECT_FALSE(check_payload_path(too_large, dir(), kId, false).ok());
  EXPECT_FALSE(check_payload_path(link, dir(), kId, true).ok());
  EXPECT_FALSE(check_payload_path(sub, dir(), kId, true).ok());
  EXPECT_FALSE(check_payload_path(fifo, dir(), kId, true).ok());
  // The final flag decides whether a zero-byte file passes: the same empty file fails with false
  // and passes with true.
  EXPECT_FALSE(check_payload_path(empty, dir(), kId, false).ok());
  EXPECT_TRUE(check_payload_path(empty, dir(), kId, true).ok());
  EXPECT_FALSE(check_payload_path(regular, dir(), Uuid::random(), false).ok());
  // check_payload_metadata refuses a relative path before looking at the file.
  EXPECT_FALSE(check_payload_metadata(fs::path("relative") / regular.filename(), false).ok());
}

// Identity is device plus inode, so a different file planted under the same name fails the
// comparison even though its name is valid.
TEST_F(PayloadFileTest, ScrubAndRemoveActOnlyOnTheFileThatWasCreated) {
  const std::string png = "12345";
  auto file = create_payload_file(dir(), kId, std::span(reinterpret_cast<const uint8_t*>(png.data()), 5));
  ASSERT_TRUE(file.ok());
  const fs::path path = file->path();
  const PayloadIdentity identity = file->identity();

  // Another file under the same name: never emptied, never deleted.
  fs::rename(path, dir() / "moved-away");
  write_file(path, "someone else's");
  EXPECT_EQ(scrub_payload_by_path(path, dir(), kId, identity).error(), Category::PermissionDenied);
  EXPECT_EQ(remove_payload_file(path, dir(), kId, identity).error(), Category::PermissionDenied);
  EXPECT_EQ(read_file(path), "someone else's");
  // The return value of retry_pending_payload is false in every state shown here: foreign file,
  // link, and file already removed.
  EXPECT_FALSE(retry_pending_payload(path, dir(), kId, identity));  // dropped, file left
  EXPECT_TRUE(fs::exists(path));

  // A link in its place is refused before anything is opened.
  fs::remove(path);
  // The link points at the real payload, yet remove and scrub refuse it, and the payload's bytes
  // survive.
  fs::create_symlink(dir() / "moved-away", path);
  EXPECT_EQ(remove_payload_file(path, dir(), kId, identity).error(), Category::InvalidPayload);
  EXPECT_EQ(scrub_payload_by_path(path, dir(), kId, identity).error(), Category::InvalidPayload);
  EXPECT_FALSE(retry_pending_payload(path, dir(), kId, identity));
  EXPECT_EQ(read_file(dir() / "moved-away"), png);

  // The real file back: scrubbed to nothing, then deleted; gone counts as removed.
  fs::remove(path);
  fs::rename(dir() / "moved-away", path);
  // The descriptor still refers to the original inode after the renames, so scrubbing through it
  // truncates the real payload whatever the path now holds.
  ASSERT_TRUE(scrub_payload_by_fd(file->fd(), identity).ok());
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_TRUE(remove_payload_file(path, dir(), kId, identity).ok());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(remove_payload_file(path, dir(), kId, identity).ok());
  EXPECT_FALSE(retry_pending_payload(path, dir(), kId, identity));
}

}  // namespace
}  // namespace qv::clipboard
