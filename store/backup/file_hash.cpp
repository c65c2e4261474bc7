/*
 * Reads a file once from start to end, feeding each piece to an OpenSSL SHA-256 context and adding
 * up the bytes. The size is therefore that of the content hashed, even if the file grows
 * meanwhile. The descriptor and the context have owners that free them on an early return.
 */
#include "store/backup/file_hash.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace corvalith::store {

namespace {

constexpr std::size_t kPiece = 256 * 1024;

struct CloseFd {
  void operator()(const int* fd) const {
    ::close(*fd);
    delete fd;
  }
};

// Call it directly after the failed call, before another one can change errno.
std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

std::expected<FileHash, std::error_code> hash_file(const std::filesystem::path& path) {
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) return std::unexpected(last_error());
  const std::unique_ptr<int, CloseFd> fd(new int(raw));
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  }
  std::vector<unsigned char> piece(kPiece);
  FileHash out;
  for (;;) {
    const ssize_t n = ::read(*fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;  // interrupted, not failed
    if (n < 0) return std::unexpected(last_error());
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), piece.data(), static_cast<std::size_t>(n));
    out.bytes += static_cast<std::uint64_t>(n);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &len);
  static constexpr char kHex[] = "0123456789abcdef";
  // Each byte gives two digits, high half first: 0xba becomes 'b' (11) and then 'a' (10).
  out.sha256.reserve(2 * len);
  for (unsigned int i = 0; i < len; ++i) {
    out.sha256 += kHex[digest[i] >> 4];
    out.sha256 += kHex[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace corvalith::store
