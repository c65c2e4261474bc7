#include "base/text/base64.hpp"

#include <openssl/evp.h>

namespace corvalith::base {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  // OpenSSL reads "=" as zero bits anywhere and skips spaces at the ends:
  // only the last two places may pad, and nothing is skipped.
  const std::size_t pad = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.substr(0, text.size() - pad).find('=') != std::string_view::npos) return std::nullopt;
  if (text.front() <= ' ' || text.back() <= ' ') return std::nullopt;
  // Canonical: the bits the padding leaves over are zero, so one text means one byte string.
  if (pad > 0) {
    const auto last = kAlphabet.find(text[text.size() - pad - 1]);
    if (last == std::string_view::npos || (last & (pad == 1 ? 0x3u : 0xFu)) != 0) return std::nullopt;
  }
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The padding is counted as data.
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string encode_base64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace corvalith::base
