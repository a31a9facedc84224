/*
 * Parses minisign public keys and signatures, each given as the Base64 of its whole text file, and
 * verifies them with libsodium's Ed25519. Each file is decoded, split into lines, and its binary
 * lines are decoded again. Fixed offsets then cut out the two-byte algorithm tag, the 8-byte key
 * id and the key or signature. check_trusted_comment verifies the global signature over the
 * signature bytes plus the trusted comment. check_file_signature verifies either a BLAKE2b-512
 * digest, which FileDigest computes while the file streams in, or the file's bytes read back from
 * disk.
 */
#include "updater/minisign.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace qv::updater {
namespace {

constexpr const char* kMalformedKey = "The update verification key is malformed";
constexpr const char* kMalformedSignature = "The update's signature is malformed";
constexpr const char* kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  // The static runs sodium_init once. A failure is remembered, and later calls do not retry.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::string> decode(std::string_view text) {
  // Every 4 Base64 characters give at most 3 bytes, and the extra 3 cover a partial last group. A
  // 152-character key gets 117 bytes of room. Any character outside the alphabet, whitespace
  // included, makes decoding fail.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Shrinks the buffer to the bytes actually decoded.
  out.resize(length);
  return out;
}

// The file's lines without their line ends; a final empty line is dropped.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Strips the CR of CRLF line ends, so files written with either ending parse alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

template <size_t N>
void copy(std::array<uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view base64_of_file) {
  if (!sodium_ready()) return Err{std::string("The signature library could not start")};
  // 152 characters decode to the 114-byte key file.
  if (base64_of_file.size() != kPublicKeyTextLength)
    return Err{std::string(kMalformedKey) + ": it must be " + std::to_string(kPublicKeyTextLength) + " characters"};
  auto file = decode(base64_of_file);
  if (!file) return Err{std::string(kMalformedKey)};
  auto l = lines(*file);
  // rfind with position 0 tests for a prefix.
  if (l.size() < 2 || l[0].rfind("untrusted comment:", 0) != 0) return Err{std::string(kMalformedKey)};
  auto bytes = decode(l[1]);
  // 42 bytes are the "Ed" tag, then the 8-byte key id, then the 32-byte key.
  if (!bytes || bytes->size() != 42 || bytes->substr(0, 2) != "Ed") return Err{std::string(kMalformedKey)};
  PublicKey key;
  copy(key.id, bytes->substr(2, 8));
  copy(key.key, bytes->substr(10, 32));
  return key;
}

Result<Signature> parse_signature(std::string_view base64_of_file) {
  if (!sodium_ready()) return Err{std::string("The signature library could not start")};
  // The size cap bounds the decoding work before any is done.
  if (base64_of_file.size() > 4096) return Err{std::string(kMalformedSignature)};
  auto file = decode(base64_of_file);
  if (!file) return Err{std::string(kMalformedSignature)};
  auto l = lines(*file);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature.
  if (l.size() < 4 || l[0].rfind("untrusted comment:", 0) != 0 || l[2].rfind(kTrustedPrefix, 0) != 0)
    return Err{std::string(kMalformedSignature)};
  auto bytes = decode(l[1]);
  auto global = decode(l[3]);
  // 74 bytes are the 2-byte tag, the 8-byte key id and the 64-byte signature. The global signature
  // is a bare 64 bytes.
  if (!bytes || bytes->size() != 74 || !global || global->size() != 64) return Err{std::string(kMalformedSignature)};
  Signature sig;
  std::string_view algorithm = std::string_view(*bytes).substr(0, 2);
  // "ED" marks a signature over the file's BLAKE2b-512 digest; "Ed" marks one over the raw file.
  if (algorithm == "ED") {
    sig.prehashed = true;
  } else if (algorithm == "Ed") {
    sig.prehashed = false;
  } else {
    return Err{std::string(kMalformedSignature)};
  }
  copy(sig.key_id, std::string_view(*bytes).substr(2, 8));
  copy(sig.signature, std::string_view(*bytes).substr(10, 64));
  sig.trusted_comment = std::string(l[2].substr(std::strlen(kTrustedPrefix)));
  copy(sig.global_signature, *global);
  return sig;
}

Status check_trusted_comment(const PublicKey& key, const Signature& sig) {
  if (key.id != sig.key_id) return Err{std::string("The update was signed with another key")};
  // The signed message is the 64 signature bytes followed by the comment. This binds the comment
  // to this exact file signature.
  std::string message(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  message += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    return Err{std::string("The update's signed comment was altered")};
  return {};
}

Status check_file_signature(const PublicKey& key, const Signature& sig, const Digest& digest,
                            const std::filesystem::path& path, uint64_t size_limit) {
  constexpr const char* kMismatch = "The update's signature does not match the downloaded file";
  if (key.id != sig.key_id) return Err{std::string("The update was signed with another key")};
  // The digest must come from FileDigest over the same file; path and size_limit are not used in
  // this branch.
  if (sig.prehashed) {
    if (crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
      return Err{std::string(kMismatch)};
    return {};
  }
  // Legacy signatures cover the bytes themselves, which must be read back.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Err{"Failed to read the downloaded update: " + std::string(std::strerror(errno))};
  std::string content;
  char buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    // The limit is tested before appending, so memory never exceeds size_limit. A file of exactly
    // size_limit bytes is accepted.
    if (content.size() + size_t(n) > size_limit) {
      ::close(fd);
      return Err{std::string("The downloaded update is larger than allowed")};
    }
    content.append(buf, size_t(n));
  }
  // errno is saved before close, which may overwrite it.
  int read_errno = errno;
  ::close(fd);
  // A negative count is a read error; zero means the end of the file was reached.
  if (n < 0) return Err{"Failed to read the downloaded update: " + std::string(std::strerror(read_errno))};
  if (crypto_sign_verify_detached(sig.signature.data(), reinterpret_cast<const unsigned char*>(content.data()),
                                  content.size(), key.key.data()) != 0)
    return Err{std::string(kMismatch)};
  return {};
}

FileDigest::FileDigest() {
  (void)sodium_ready();
  // No key and the 64-byte output give unkeyed BLAKE2b-512, matching Digest's size.
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void FileDigest::update(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Digest FileDigest::finish() {
  Digest out{};
  crypto_generichash_final(&state_, out.data(), out.size());
  return out;
}

}  // namespace qv::updater
