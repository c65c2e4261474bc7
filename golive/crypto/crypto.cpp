/*
 * Puts value types and plain functions over OpenSSL's C interface, so that its contexts and
 * numbers are freed by destructors. The header stores them as void pointers, which keeps OpenSSL's
 * headers out of its users; the casts back happen here. AesCtr carries its keystream position from
 * one apply to the next, whereas the BigNum functions leave their inputs alone and return a new
 * number.
 */
#include "golive/crypto/crypto.hpp"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <utility>

namespace corvalith::golive {
namespace {

BIGNUM* bn(void* p) { return static_cast<BIGNUM*>(p); }
const BIGNUM* cbn(const void* p) { return static_cast<const BIGNUM*>(p); }

// Scratch space that OpenSSL needs for multiplication and modular maths, released when the calling
// function returns.
struct Ctx {
  BN_CTX* ctx = BN_CTX_new();
  ~Ctx() { BN_CTX_free(ctx); }
};

}  // namespace

// Part boundaries leave no trace in the digest: "ab" with "c" hashes the same as "a" with "bc".
// Where the split matters, the caller must pad the parts to fixed widths or add lengths.
Sha256 sha256_of_parts(std::initializer_list<ByteView> parts) {
  Sha256 out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (const auto& p : parts) {
    if (!p.empty()) EVP_DigestUpdate(ctx, p.data(), p.size());
  }
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx, out.data(), &n);
  EVP_MD_CTX_free(ctx);
  return out;
}

Bytes pbkdf2_sha256(ByteView passphrase, ByteView salt, unsigned iterations, std::size_t length) {
  Bytes out(length);
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passphrase.data()), static_cast<int>(passphrase.size()), salt.data(),
                    static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(), static_cast<int>(length),
                    out.data());
  return out;
}

bool random_bytes(std::span<std::uint8_t> out) { return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1; }

AesCtr::AesCtr(ByteView key, ByteView counter_block) {
  const EVP_CIPHER* cipher = key.size() == 32 ? EVP_aes_256_ctr() : key.size() == 16 ? EVP_aes_128_ctr() : nullptr;
  // An unsupported key length or counter size leaves ctx_ null, which ok() reports. Check it
  // before use, because apply then returns with the bytes unchanged.
  if (cipher == nullptr || counter_block.size() != 16) return;
  auto* ctx = EVP_CIPHER_CTX_new();
  if (EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), counter_block.data()) != 1) {
    EVP_CIPHER_CTX_free(ctx);
    return;
  }
  ctx_ = ctx;
}

AesCtr::AesCtr(AesCtr&& o) noexcept : ctx_(std::exchange(o.ctx_, nullptr)) {}
AesCtr& AesCtr::operator=(AesCtr&& o) noexcept {
  std::swap(ctx_, o.ctx_);
  return *this;
}
AesCtr::~AesCtr() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

// Encrypting and decrypting are the same XOR. Calls continue one stream: 10 bytes and then 6 give
// the same result as 16 at once, so both sides must process the bytes in the same order.
void AesCtr::apply(std::span<std::uint8_t> bytes) {
  if (ctx_ == nullptr || bytes.empty()) return;
  int n = 0;
  EVP_EncryptUpdate(static_cast<EVP_CIPHER_CTX*>(ctx_), bytes.data(), &n, bytes.data(), static_cast<int>(bytes.size()));
}

BigNum::BigNum() : n_(BN_new()) {}
BigNum::BigNum(ByteView big_endian) : n_(BN_bin2bn(big_endian.data(), static_cast<int>(big_endian.size()), nullptr)) {}
BigNum BigNum::of(unsigned long v) {
  BigNum b;
  BN_set_word(bn(b.n_), v);
  return b;
}
std::optional<BigNum> BigNum::from_hex(const char* hex) {
  BigNum b;
  BIGNUM* p = bn(b.n_);
  // Given a non-null pointer, BN_hex2bn fills that number instead of allocating one, so `b` stays
  // the owner. A return of 0 means nothing was parsed.
  if (BN_hex2bn(&p, hex) == 0) return std::nullopt;
  return b;
}
BigNum::BigNum(const BigNum& o) : n_(BN_dup(cbn(o.n_))) {}
BigNum& BigNum::operator=(const BigNum& o) {
  if (this != &o) BN_copy(bn(n_), cbn(o.n_));
  return *this;
}
BigNum::BigNum(BigNum&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
BigNum& BigNum::operator=(BigNum&& o) noexcept {
  std::swap(n_, o.n_);
  return *this;
}
// Wipes the digits before freeing them, since a number may hold a login secret.
BigNum::~BigNum() { BN_clear_free(bn(n_)); }

Bytes BigNum::bytes() const {
  Bytes out(static_cast<std::size_t>(BN_num_bytes(cbn(n_))));
  BN_bn2bin(cbn(n_), out.data());
  return out;
}
std::size_t BigNum::byte_length() const { return static_cast<std::size_t>(BN_num_bytes(cbn(n_))); }
bool BigNum::is_zero() const { return BN_is_zero(cbn(n_)); }

BigNum multiply(const BigNum& a, const BigNum& b) {
  Ctx c;
  BigNum r;
  BN_mul(bn(r.n_), cbn(a.n_), cbn(b.n_), c.ctx);
  return r;
}
BigNum add(const BigNum& a, const BigNum& b) {
  BigNum r;
  BN_add(bn(r.n_), cbn(a.n_), cbn(b.n_));
  return r;
}
BigNum mod(const BigNum& a, const BigNum& m) {
  Ctx c;
  BigNum r;
  BN_nnmod(bn(r.n_), cbn(a.n_), cbn(m.n_), c.ctx);
  return r;
}
BigNum mod_sub(const BigNum& a, const BigNum& b, const BigNum& m) {
  Ctx c;
  BigNum r;
  BN_mod_sub(bn(r.n_), cbn(a.n_), cbn(b.n_), cbn(m.n_), c.ctx);
  return r;
}
BigNum mod_exp(const BigNum& base, const BigNum& exponent, const BigNum& m) {
  Ctx c;
  BigNum r;
  BN_mod_exp(bn(r.n_), cbn(base.n_), cbn(exponent.n_), cbn(m.n_), c.ctx);
  return r;
}
bool operator==(const BigNum& a, const BigNum& b) { return BN_cmp(cbn(a.n_), cbn(b.n_)) == 0; }

std::optional<Bytes> to_fixed_be(const BigNum& n, std::size_t width) {
  Bytes b = n.bytes();
  // Must come before the subtraction, which would wrap around for a number that is too long. With
  // width 5, a 3-byte number gets two zeros in front; zero itself becomes five zero bytes.
  if (b.size() > width) return std::nullopt;
  b.insert(b.begin(), width - b.size(), 0);
  return b;
}

}  // namespace corvalith::golive
