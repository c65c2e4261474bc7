// Tests only: a minisign key pair made for the test, and base64.
#pragma once

#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <utility>

namespace corvalith::desktop::testing {

// Every three bytes, or the rest of them, become four characters: 42 bytes give 56, and 74 give
// 100. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
inline std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return out;
}

class TestKey {
 public:
  // minisign key ids are eight bytes, so another id should keep that length; it goes unencoded
  // into both the key and the signatures.
  explicit TestKey(std::string id = "12345678") : id_(std::move(id)) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key_);
    EVP_PKEY_CTX_free(ctx);
  }
  ~TestKey() { EVP_PKEY_free(key_); }

  // Two bytes of algorithm tag, eight of id and 32 of key, encoded together as 56 characters.
  std::string public_line() const {
    std::string raw(32, '\0');
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &len);
    return base64("Ed" + id_ + raw);
  }
  std::string sign_raw(std::string_view message) const {
    std::string sig(64, '\0');
    size_t len = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 hashes internally, so the digest stays null and the message goes through in one
    // call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }
  // The signature file's text; `prehashed` signs the BLAKE2b-512 hash.
  std::string signature_file(std::string_view data, bool prehashed = false,
                             std::string trusted = "timestamp:1\tfile:corvalith.tar.gz") const {
    std::string message(data);
    if (prehashed) {
      unsigned char hash[64];
      unsigned len = 0;
      EVP_Digest(data.data(), data.size(), hash, &len, EVP_blake2b512(), nullptr);
      message.assign(reinterpret_cast<char*>(hash), len);
    }
    const std::string sig = sign_raw(message);
    // The second signature covers the raw 64 signature bytes followed by the trusted comment
    // without its label, which binds that comment to this signature.
    const std::string global = sign_raw(sig + trusted);
    return "untrusted comment: signature from the test key\n" + base64((prehashed ? "ED" : "Ed") + id_ + sig) +
           "\ntrusted comment: " + trusted + "\n" + base64(global) + "\n";
  }

 private:
  std::string id_;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace corvalith::desktop::testing
