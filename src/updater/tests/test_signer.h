/*
 * Test helpers that build public keys and detached signatures in the minisign file layout from a
 * fresh Ed25519 key pair and a random 8-byte key id. Each returned text is Base64 of the whole
 * file, so it fits in a feed or a config as a single string. sign picks the prehashed form, which
 * signs the BLAKE2b-512 digest, or the legacy form, which signs the content. signature_file then
 * adds the global signature over the signature and the trusted comment.
 */
#pragma once
// A signing key made per test run, writing keys and signatures in the same
// files that the release tooling writes.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace qv::updater::testing {

inline std::string base64(std::string_view bytes) {
  // The encoded length includes the terminating zero, which is trimmed below. For example, 3 bytes
  // give 4 characters plus the zero, so 5 shrinks to 4.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

class TestSigner {
 public:
  TestSigner() {
    // A constructor cannot return an error, so a failed library start aborts the run.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk_.data(), sk_.data());
    // A random id per signer keeps two TestSigners distinguishable in the "another key" cases.
    randombytes_buf(id_.data(), id_.size());
  }

  std::string key_id() const { return std::string(reinterpret_cast<const char*>(id_.data()), id_.size()); }

  // Base64 of the public key file: 152 characters.
  std::string public_key() const {
    // "Ed", the 8-byte id and the 32-byte key make 42 bytes, or 56 Base64 characters. The comment
    // line is 39 characters plus 16 hex characters and a newline. Together that is 113 bytes,
    // which encode to 152 characters.
    std::string raw = "Ed" + key_id() + std::string(reinterpret_cast<const char*>(pk_.data()), pk_.size());
    // 17 is 16 hex characters plus the terminating zero.
    char hex[17];
    sodium_bin2hex(hex, sizeof hex, id_.data(), id_.size());
    return base64("untrusted comment: minisign public key " + std::string(hex) + "\n" + base64(raw) + "\n");
  }

  struct Options {
    bool prehashed = true;
    std::string trusted_comment = "timestamp:1700000000\tversion:1.27.0";
    std::string key_id;  // empty: this key's
  };

  // Base64 of the detached signature file of content.
  std::string sign(std::string_view content, const Options& o) const {
    if (o.prehashed) {
      std::array<unsigned char, 64> digest{};
      // A 64-byte output with no key makes crypto_generichash produce BLAKE2b-512.
      crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(content.data()),
                         content.size(), nullptr, 0);
      return sign_digest(digest, o);
    }
    std::array<unsigned char, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                         sk_.data());
    return signature_file(sig, o);
  }

  // The prehashed form from the content's BLAKE2b-512 digest.
  std::string sign_digest(const std::array<unsigned char, 64>& digest, const Options& o) const {
    std::array<unsigned char, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, digest.data(), digest.size(), sk_.data());
    return signature_file(sig, o);
  }

  std::string sign(std::string_view content) const { return sign(content, Options{}); }

 private:
  std::string signature_file(const std::array<unsigned char, 64>& sig, const Options& o) const {
    std::string sig_text(reinterpret_cast<const char*>(sig.data()), sig.size());
    // The global signature covers the 64-byte signature followed by the trusted comment, so
    // editing the comment invalidates it.
    std::string global_message = sig_text + o.trusted_comment;
    std::array<unsigned char, 64> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), sk_.data());
    // "ED" marks the prehashed form and "Ed" the legacy one. Setting key_id lets a test claim
    // another id while still signing with this key.
    std::string line = std::string(o.prehashed ? "ED" : "Ed") + (o.key_id.empty() ? key_id() : o.key_id) + sig_text;
    return base64("untrusted comment: signature from minisign secret key\n" + base64(line) + "\ntrusted comment: " +
                  o.trusted_comment + "\n" +
                  base64(std::string(reinterpret_cast<const char*>(global.data()), global.size())) + "\n");
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk_{};
  std::array<unsigned char, 8> id_{};
};

}  // namespace qv::updater::testing
