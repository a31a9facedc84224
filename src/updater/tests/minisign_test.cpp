// Signatures made by a key of this run, checked the way an install checks
// them: trusted comment, signed version, then the file.
#include <gtest/gtest.h>

#include <fstream>

#include "updater/minisign.h"
#include "updater/signed_version.h"
#include "updater/tests/test_signer.h"

namespace qv::updater {
namespace {

using testing::base64;
using testing::TestSigner;

// The content is fed to the digest in two halves, as a download would arrive. The 100007-byte
// content_ splits into 50003 and 50004 bytes.
Digest digest_of(std::string_view content) {
  FileDigest d;
  // In two parts, as a download arrives.
  d.update(content.substr(0, content.size() / 2));
  d.update(content.substr(content.size() / 2));
  return d.finish();
}

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps concurrent test processes that share TempDir apart.
    path_ = std::filesystem::path(::testing::TempDir()) / ("minisign-" + std::to_string(::getpid()));
    write(content_);
  }
  void TearDown() override { std::filesystem::remove(path_); }
  void write(std::string_view content) { std::ofstream(path_, std::ios::binary) << content; }

  // Every check an install makes, in its order; "" when all pass.
  std::string verify(const std::string& key_text, const std::string& sig_text, std::string_view downloaded,
                     std::string_view offered = "1.27.0") {
    // The checks run in install order and return the first failure's text. The version is checked
    // only after the trusted comment is authenticated, and against a running version of "1.26.2".
    auto key = parse_public_key(key_text);
    if (!key.ok()) return key.error();
    auto sig = parse_signature(sig_text);
    if (!sig.ok()) return sig.error();
    if (auto s = check_trusted_comment(*key, *sig); !s.ok()) return s.error();
    if (auto s = check_signed_version(*sig, offered, "1.26.2"); !s.ok()) return s.error();
    // The file is rewritten on each call because cases supply different downloads.
    // check_file_signature gets both the streamed digest and the file's path, with a bound of 1 <<
    // 20 bytes.
    write(downloaded);
    if (auto s = check_file_signature(*key, *sig, digest_of(downloaded), path_, 1 << 20); !s.ok()) return s.error();
    return "";
  }

  TestSigner signer_;
  std::string content_ = std::string(100000, 'q') + "program";
  std::filesystem::path path_;
};

TEST_F(Minisign, BothSignatureFormsOfTheRightFilePass) {
  EXPECT_EQ(signer_.public_key().size(), kPublicKeyTextLength);
  EXPECT_EQ(verify(signer_.public_key(), signer_.sign(content_), content_), "");
  EXPECT_EQ(verify(signer_.public_key(), signer_.sign(content_, {.prehashed = false}), content_), "");
}

TEST_F(Minisign, EveryForgeryOrMistakeIsRefused) {
  TestSigner other;
  // Uses the default options: the prehashed form, this key's id, and a trusted comment naming
  // version:1.27.0.
  std::string good = signer_.sign(content_);
  // The signature file with its trusted comment changed after signing.
  auto sig_file = [&] {
    std::string text(good.size(), '\0');
    size_t n = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), good.data(), good.size(), nullptr,
                      &n, nullptr, sodium_base64_VARIANT_ORIGINAL);
    text.resize(n);
    return text;
  }();
  std::string altered_comment = sig_file;
  // 14 is the length of "version:1.28.0", which keeps the comment the same length. The case offers
  // 1.28.0, so only the trusted-comment check can refuse it.
  altered_comment.replace(altered_comment.find("version:1.27.0"), 14, "version:1.28.0");
  std::string altered_file = content_;
  altered_file[5] = 'x';

  struct Case {
    const char* name;
    std::string key, sig, file;
    const char* offered;
    const char* error;
  };
  // The first case signs with this key under the other key's id. The second uses the other key
  // with its own id. The version cases show that a mismatch with the offered version, and a signed
  // version no newer than 1.26.2, are refused separately.
  const Case cases[] = {
      {"another key's id", signer_.public_key(), signer_.sign(content_, {.key_id = other.key_id()}), content_,
       "1.27.0", "The update was signed with another key"},
      {"signed by another key", signer_.public_key(), other.sign(content_), content_, "1.27.0",
       "The update was signed with another key"},
      {"altered file", signer_.public_key(), good, altered_file, "1.27.0",
       "The update's signature does not match the downloaded file"},
      {"altered file, legacy form", signer_.public_key(), signer_.sign(content_, {.prehashed = false}), altered_file,
       "1.27.0", "The update's signature does not match the downloaded file"},
      {"truncated file", signer_.public_key(), good, content_.substr(0, 5000), "1.27.0",
       "The update's signature does not match the downloaded file"},
      {"altered trusted comment", signer_.public_key(), base64(altered_comment), content_, "1.28.0",
       "The update's signed comment was altered"},
      {"truncated signature", signer_.public_key(), good.substr(0, good.size() / 2), content_, "1.27.0",
       "The update's signature is malformed"},
      {"not Base64", signer_.public_key(), "***", content_, "1.27.0", "The update's signature is malformed"},
      {"key not 152 characters", signer_.public_key().substr(0, 151), good, content_, "1.27.0",
       "The update verification key is malformed: it must be 152 characters"},
      {"key of 152 characters that is no key", std::string(152, 'A'), good, content_, "1.27.0",
       "The update verification key is malformed"},
      {"another signed version", signer_.public_key(), good, content_, "1.27.1",
       "The update's signature is for version 1.27.0, not the offered 1.27.1"},
      {"an older signed release offered again", signer_.public_key(),
       signer_.sign(content_, {.trusted_comment = "timestamp:1\tversion:1.26.1"}), content_, "1.26.1",
       "The signed version 1.26.1 is not newer than the running 1.26.2"},
      {"the running version again", signer_.public_key(),
       signer_.sign(content_, {.trusted_comment = "version:1.26.2"}), content_, "1.26.2",
       "The signed version 1.26.2 is not newer than the running 1.26.2"},
      {"no version signed", signer_.public_key(), signer_.sign(content_, {.trusted_comment = "timestamp:1"}),
       content_, "1.27.0", "The update's signature names no version"},
  };
  // On failure the case's name is streamed, to tell which entry failed.
  for (const auto& c : cases) EXPECT_EQ(verify(c.key, c.sig, c.file, c.offered), c.error) << c.name;
}

}  // namespace
}  // namespace qv::updater
