// The cryptography of the RIST login and encryption, on OpenSSL: SHA-256 of
// several parts, PBKDF2, AES in counter mode, big unsigned integers for the
// SRP maths, and the system's random bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

using Sha256 = std::array<std::uint8_t, 32>;

// The digest of the parts joined in order, nothing between them.
[[nodiscard]] Sha256 sha256_of_parts(std::initializer_list<ByteView> parts);

// PBKDF2 with HMAC-SHA-256.
[[nodiscard]] Bytes pbkdf2_sha256(ByteView passphrase, ByteView salt, unsigned iterations, std::size_t length);

// Random bytes of the operating system's cryptographic source; false when it failed.
[[nodiscard]] bool random_bytes(std::span<std::uint8_t> out);

// AES-128 or AES-256 (by the key's length) in counter mode; the 16-byte counter
// block counts up as one big-endian number per block.
class AesCtr {
 public:
  AesCtr(ByteView key, ByteView counter_block);
  AesCtr(AesCtr&&) noexcept;
  AesCtr& operator=(AesCtr&&) noexcept;
  ~AesCtr();
  // XORs the bytes in place with the next keystream bytes.
  void apply(std::span<std::uint8_t> bytes);
  [[nodiscard]] bool ok() const { return ctx_ != nullptr; }

 private:
  void* ctx_ = nullptr;
};

// A big unsigned integer.
class BigNum {
 public:
  BigNum();
  explicit BigNum(ByteView big_endian);
  [[nodiscard]] static BigNum of(unsigned long v);
  [[nodiscard]] static std::optional<BigNum> from_hex(const char* hex);
  BigNum(const BigNum&);
  BigNum& operator=(const BigNum&);
  BigNum(BigNum&&) noexcept;
  BigNum& operator=(BigNum&&) noexcept;
  ~BigNum();

  // Big-endian, without leading zero bytes (none for zero).
  [[nodiscard]] Bytes bytes() const;
  [[nodiscard]] std::size_t byte_length() const;
  [[nodiscard]] bool is_zero() const;

  friend BigNum multiply(const BigNum& a, const BigNum& b);
  friend BigNum add(const BigNum& a, const BigNum& b);
  friend BigNum mod(const BigNum& a, const BigNum& m);
  // (a − b) mod m, never negative.
  friend BigNum mod_sub(const BigNum& a, const BigNum& b, const BigNum& m);
  friend BigNum mod_exp(const BigNum& base, const BigNum& exponent, const BigNum& m);
  friend bool operator==(const BigNum& a, const BigNum& b);

 private:
  void* n_ = nullptr;
};

[[nodiscard]] BigNum multiply(const BigNum& a, const BigNum& b);
[[nodiscard]] BigNum add(const BigNum& a, const BigNum& b);
[[nodiscard]] BigNum mod(const BigNum& a, const BigNum& m);
[[nodiscard]] BigNum mod_sub(const BigNum& a, const BigNum& b, const BigNum& m);
[[nodiscard]] BigNum mod_exp(const BigNum& base, const BigNum& exponent, const BigNum& m);

// Its big-endian bytes left-padded with zeros to exactly `width`; none when it needs more.
[[nodiscard]] std::optional<Bytes> to_fixed_be(const BigNum& n, std::size_t width);

}  // namespace corvalith::golive
