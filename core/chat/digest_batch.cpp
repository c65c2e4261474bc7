#include "core/chat/digest_batch.hpp"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/chat/sha256_constants.hpp"

namespace corvalith::core {

namespace {

// Texts of up to 55 bytes fit one padded block.
constexpr std::size_t kOneBlock = 55;

// The padded block of a short text as 16 big-endian words.
void block_words(std::string_view s, std::uint32_t (&w)[16]) {
  std::uint8_t b[64] = {};
  std::memcpy(b, s.data(), s.size());
  b[s.size()] = 0x80;
  const std::uint64_t bits = static_cast<std::uint64_t>(s.size()) * 8;
  for (int i = 0; i < 8; ++i) b[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{b[4 * i]} << 24) | (std::uint32_t{b[4 * i + 1]} << 16) | (std::uint32_t{b[4 * i + 2]} << 8) |
           std::uint32_t{b[4 * i + 3]};
  }
}

void store_digest(TermDigest& out, const std::uint32_t (&h)[4]) {
  for (int i = 0; i < 4; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(h[i] >> 24);
    out[4 * i + 1] = static_cast<std::uint8_t>(h[i] >> 16);
    out[4 * i + 2] = static_cast<std::uint8_t>(h[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(h[i]);
  }
}

__attribute__((target("avx2"))) inline __m256i rotr(__m256i x, int r) {
  return _mm256_or_si256(_mm256_srli_epi32(x, r), _mm256_slli_epi32(x, 32 - r));
}

// Eight one-block texts side by side, one per 32-bit lane.
__attribute__((target("avx2"))) void eight_lanes(const std::string_view* in, std::size_t n, TermDigest* out) {
  alignas(32) std::uint32_t words[16][8] = {};
  for (std::size_t lane = 0; lane < n; ++lane) {
    std::uint32_t w[16];
    block_words(in[lane], w);
    for (int t = 0; t < 16; ++t) words[t][lane] = w[t];
  }
  __m256i w[64];
  for (int t = 0; t < 16; ++t) w[t] = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[t]));
  for (int t = 16; t < 64; ++t) {
    const __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(rotr(w[t - 15], 7), rotr(w[t - 15], 18)), _mm256_srli_epi32(w[t - 15], 3));
    const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(rotr(w[t - 2], 17), rotr(w[t - 2], 19)), _mm256_srli_epi32(w[t - 2], 10));
    w[t] = _mm256_add_epi32(_mm256_add_epi32(w[t - 16], s0), _mm256_add_epi32(w[t - 7], s1));
  }
  __m256i a = _mm256_set1_epi32(static_cast<int>(kSha256Init[0])), b = _mm256_set1_epi32(static_cast<int>(kSha256Init[1]));
  __m256i c = _mm256_set1_epi32(static_cast<int>(kSha256Init[2])), d = _mm256_set1_epi32(static_cast<int>(kSha256Init[3]));
  __m256i e = _mm256_set1_epi32(static_cast<int>(kSha256Init[4])), f = _mm256_set1_epi32(static_cast<int>(kSha256Init[5]));
  __m256i g = _mm256_set1_epi32(static_cast<int>(kSha256Init[6])), h = _mm256_set1_epi32(static_cast<int>(kSha256Init[7]));
  for (int t = 0; t < 64; ++t) {
    const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(rotr(e, 6), rotr(e, 11)), rotr(e, 25));
    const __m256i ch = _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
    const __m256i t1 = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(h, s1), _mm256_add_epi32(ch, w[t])),
                                        _mm256_set1_epi32(static_cast<int>(kSha256Round[t])));
    const __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(rotr(a, 2), rotr(a, 13)), rotr(a, 22));
    const __m256i maj = _mm256_xor_si256(_mm256_xor_si256(_mm256_and_si256(a, b), _mm256_and_si256(a, c)), _mm256_and_si256(b, c));
    h = g;
    g = f;
    f = e;
    e = _mm256_add_epi32(d, t1);
    d = c;
    c = b;
    b = a;
    a = _mm256_add_epi32(t1, _mm256_add_epi32(s0, maj));
  }
  alignas(32) std::uint32_t ha[8], hb[8], hc[8], hd[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(ha), _mm256_add_epi32(a, _mm256_set1_epi32(static_cast<int>(kSha256Init[0]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hb), _mm256_add_epi32(b, _mm256_set1_epi32(static_cast<int>(kSha256Init[1]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hc), _mm256_add_epi32(c, _mm256_set1_epi32(static_cast<int>(kSha256Init[2]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hd), _mm256_add_epi32(d, _mm256_set1_epi32(static_cast<int>(kSha256Init[3]))));
  for (std::size_t lane = 0; lane < n; ++lane) {
    const std::uint32_t four[4] = {ha[lane], hb[lane], hc[lane], hd[lane]};
    store_digest(out[lane], four);
  }
}

}  // namespace

void sha256_128_many(std::span<const std::string_view> inputs, std::span<TermDigest> out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Short texts go through the lanes in groups of eight, the rest one by one.
  std::string_view group[8];
  std::size_t where[8];
  std::size_t n = 0;
  const auto flush = [&] {
    TermDigest d[8];
    eight_lanes(group, n, d);
    for (std::size_t i = 0; i < n; ++i) out[where[i]] = d[i];
    n = 0;
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!avx2 || inputs[i].size() > kOneBlock) {
      out[i] = sha256_128(inputs[i]);
      continue;
    }
    group[n] = inputs[i];
    where[n++] = i;
    if (n == 8) flush();
  }
  if (n > 0) flush();
}

}  // namespace corvalith::core
