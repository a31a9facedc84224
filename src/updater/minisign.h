#pragma once
// Detached signatures in the minisign format over Ed25519: the public key and
// the signature as the release configuration and the feed carry them (each
// the Base64 of its whole file), and the checks a download must pass.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <sodium.h>

#include "base/result.h"

namespace qv::updater {

inline constexpr size_t kPublicKeyTextLength = 152;
using Digest = std::array<uint8_t, 64>;  // BLAKE2b-512

struct PublicKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = true;  // over the file's BLAKE2b-512; false: over the file
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};

Result<PublicKey> parse_public_key(std::string_view base64_of_file);
Result<Signature> parse_signature(std::string_view base64_of_file);

// The key id and the global signature over the trusted comment: what the
// comment says may be believed after this.
Status check_trusted_comment(const PublicKey& key, const Signature& sig);

// The signature over the file: its digest for prehashed signatures, its
// whole content (read from path) for legacy ones.
Status check_file_signature(const PublicKey& key, const Signature& sig, const Digest& digest,
                            const std::filesystem::path& path, uint64_t size_limit);

// The streaming digest that check_file_signature expects.
class FileDigest {
 public:
  FileDigest();
  void update(std::string_view bytes);
  Digest finish();

 private:
  crypto_generichash_state state_;
};

}  // namespace qv::updater
