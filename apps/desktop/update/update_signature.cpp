/*
 * Reads minisign public keys and checks update bytes against minisign signature files. Both inputs
 * may arrive as text or as base64 of that text, so each is first brought down to plain lines, then
 * decoded into fixed-size binary records that are compared and verified. Failures come back as a
 * SignatureError, success as the key or an empty expected. Nothing is kept between calls, but the
 * line and byte helpers return views, so the text given to them must outlive the results.
 */
#include "apps/desktop/update/update_signature.hpp"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/text/base64.hpp"

namespace corvalith::desktop {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Returns views into `text`, without blank lines and without one trailing '\r': "a\r\n\n b" gives
// "a" and " b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Trimmed only for the blank test; the line is kept as it is, because spaces in the trusted
    // comment are part of what was signed.
    if (!trim(line).empty()) out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

bool ed25519_verify(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t> sig,
                    std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing. In the one-shot call below only 1
  // means a match; errors can be negative, so a plain truth test would let them through.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), message.data(), message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 64> out{};
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_blake2b512(), nullptr) != 1 || len != 64) {
    return std::nullopt;
  }
  return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::optional<std::string> decode_base64_text(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  return base::decode_base64(text);
}

std::expected<MinisignKey, SignatureError> read_minisign_key(std::string_view text) {
  text = trim(text);
  // The base64 of a whole key file: decode it, then take its key line.
  if (!text.starts_with("RW") || text.size() != 56) {
    if (auto file = decode_base64_text(text); file && file->find("untrusted comment:") != std::string::npos) {
      const auto lines = lines_of(*file);
      if (lines.size() >= 2) return read_minisign_key(lines[1]);
    }
    const auto lines = lines_of(text);
    if (lines.size() >= 2 && lines[0].starts_with("untrusted comment:")) return read_minisign_key(lines[1]);
  }
  auto raw = decode_base64_text(text);
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
    return std::unexpected(SignatureError{"the update key isn't a minisign public key"});
  }
  MinisignKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.public_key.data(), raw->data() + 10, 32);
  return key;
}

std::expected<void, SignatureError> verify_minisign(const MinisignKey& key, std::string_view signature,
                                                    std::span<const std::uint8_t> data) {
  std::string decoded;
  if (signature.find("untrusted comment:") == std::string_view::npos) {
    auto file = decode_base64_text(signature);
    if (!file) return std::unexpected(SignatureError{"the update's signature can't be read"});
    // `decoded` is declared outside this block because `signature`, and the lines cut from it,
    // point into it until the end.
    decoded = std::move(*file);
    signature = decoded;
  }
  const auto lines = lines_of(signature);
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with("trusted comment: ")) {
    return std::unexpected(SignatureError{"the update's signature can't be read"});
  }
  const auto sig = decode_base64_text(lines[1]);
  const auto global = decode_base64_text(lines[3]);
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74; the global signature is the
  // bare 64.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) {
    return std::unexpected(SignatureError{"the update's signature can't be read"});
  }
  const std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected(SignatureError{"the update's signature uses an unknown algorithm"});
  }
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) {
    return std::unexpected(SignatureError{"the update was signed with another key"});
  }
  const auto signature_bytes = bytes_of(std::string_view(*sig).substr(10));
  bool good = false;
  if (algorithm == "ED") {
    // Prehashed: the signature covers the file's BLAKE2b-512 hash.
    const auto hash = blake2b512(data);
    good = hash && ed25519_verify(key.public_key, signature_bytes, *hash);
  } else {
    good = ed25519_verify(key.public_key, signature_bytes, data);
  }
  if (!good) return std::unexpected(SignatureError{"the update failed its signature check"});
  // The trusted comment is signed together with the signature.
  const std::string covered = std::string(std::string_view(*sig).substr(10)) +
                              std::string(lines[2].substr(std::string_view("trusted comment: ").size()));
  if (!ed25519_verify(key.public_key, bytes_of(*global), bytes_of(covered))) {
    return std::unexpected(SignatureError{"the update's trusted comment failed its signature check"});
  }
  return {};
}

}  // namespace corvalith::desktop
