/*
 * Hashes many texts with SHA-256 and keeps the first 128 bits of each result. Texts that fit one
 * padded block are gathered in groups of up to eight and run through AVX2 together, one text per
 * 32-bit lane; longer ones, or all of them on a processor without AVX2, go to sha256_128 singly.
 * Both paths must give the same digest for the same text, as callers can't tell which one was
 * taken.
 */
#include "core/digest_batch.hpp"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace corvalith::core {

namespace {

// One word per round, the same for all lanes; the order is part of the hash.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
// The state before the block, added in again after the last round.
constexpr std::uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Texts of up to 55 bytes fit one padded block.
constexpr std::size_t kOneBlock = 55;

// The padded block of a short text as 16 big-endian words.
void block_words(std::string_view s, std::uint32_t (&w)[16]) {
  // The text must be at most 55 bytes: with the 0x80 mark and the 8 length bytes that makes 64. At
  // 56 bytes the length would overwrite the mark.
  std::uint8_t b[64] = {};
  std::memcpy(b, s.data(), s.size());
  b[s.size()] = 0x80;
  const std::uint64_t bits = static_cast<std::uint64_t>(s.size()) * 8;
  // The length in bits, lowest byte last: for "abc" it is 24, so b[63] is 0x18 and the seven bytes
  // before it are 0.
  for (int i = 0; i < 8; ++i) b[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  // Built by shifts, so the byte order of the machine doesn't matter; "abc" starts with the word
  // 0x61626380.
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{b[4 * i]} << 24) | (std::uint32_t{b[4 * i + 1]} << 16) | (std::uint32_t{b[4 * i + 2]} << 8) |
           std::uint32_t{b[4 * i + 3]};
  }
}

// Four words of the state make the 16 bytes, highest byte first.
void store_digest(TermDigest& out, const std::uint32_t (&h)[4]) {
  for (int i = 0; i < 4; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(h[i] >> 24);
    out[4 * i + 1] = static_cast<std::uint8_t>(h[i] >> 16);
    out[4 * i + 2] = static_cast<std::uint8_t>(h[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(h[i]);
  }
}

// AVX2 has no 32-bit rotate, so two shifts are joined; r has to lie between 1 and 31.
__attribute__((target("avx2"))) inline __m256i rotr(__m256i x, int r) {
  return _mm256_or_si256(_mm256_srli_epi32(x, r), _mm256_slli_epi32(x, 32 - r));
}

// Eight one-block texts side by side, one per 32-bit lane.
__attribute__((target("avx2"))) void eight_lanes(const std::string_view* in, std::size_t n, TermDigest* out) {
  // Turned on its side: row t holds word t of every text, ready to load as one vector. n is at
  // most 8, and lanes beyond it stay zero. The alignment is required by the aligned loads below.
  alignas(32) std::uint32_t words[16][8] = {};
  for (std::size_t lane = 0; lane < n; ++lane) {
    std::uint32_t w[16];
    block_words(in[lane], w);
    for (int t = 0; t < 16; ++t) words[t][lane] = w[t];
  }
  __m256i w[64];
  for (int t = 0; t < 16; ++t) w[t] = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[t]));
  // Each word needs ones made earlier in this loop, so t must run upwards.
  for (int t = 16; t < 64; ++t) {
    const __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(rotr(w[t - 15], 7), rotr(w[t - 15], 18)), _mm256_srli_epi32(w[t - 15], 3));
    const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(rotr(w[t - 2], 17), rotr(w[t - 2], 19)), _mm256_srli_epi32(w[t - 2], 10));
    w[t] = _mm256_add_epi32(_mm256_add_epi32(w[t - 16], s0), _mm256_add_epi32(w[t - 7], s1));
  }
  __m256i a = _mm256_set1_epi32(static_cast<int>(kInit[0])), b = _mm256_set1_epi32(static_cast<int>(kInit[1]));
  __m256i c = _mm256_set1_epi32(static_cast<int>(kInit[2])), d = _mm256_set1_epi32(static_cast<int>(kInit[3]));
  __m256i e = _mm256_set1_epi32(static_cast<int>(kInit[4])), f = _mm256_set1_epi32(static_cast<int>(kInit[5]));
  __m256i g = _mm256_set1_epi32(static_cast<int>(kInit[6])), h = _mm256_set1_epi32(static_cast<int>(kInit[7]));
  for (int t = 0; t < 64; ++t) {
    const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(rotr(e, 6), rotr(e, 11)), rotr(e, 25));
    const __m256i ch = _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
    const __m256i t1 = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(h, s1), _mm256_add_epi32(ch, w[t])),
                                        _mm256_set1_epi32(static_cast<int>(kRound[t])));
    const __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(rotr(a, 2), rotr(a, 13)), rotr(a, 22));
    const __m256i maj = _mm256_xor_si256(_mm256_xor_si256(_mm256_and_si256(a, b), _mm256_and_si256(a, c)), _mm256_and_si256(b, c));
    // The order of these copies matters: each value moves on before it is overwritten, and e takes
    // the old d before d changes.
    h = g;
    g = f;
    f = e;
    e = _mm256_add_epi32(d, t1);
    d = c;
    c = b;
    b = a;
    a = _mm256_add_epi32(t1, _mm256_add_epi32(s0, maj));
  }
  // The digest needs just the first four state words, so the final sums of e to h are left out.
  alignas(32) std::uint32_t ha[8], hb[8], hc[8], hd[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(ha), _mm256_add_epi32(a, _mm256_set1_epi32(static_cast<int>(kInit[0]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hb), _mm256_add_epi32(b, _mm256_set1_epi32(static_cast<int>(kInit[1]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hc), _mm256_add_epi32(c, _mm256_set1_epi32(static_cast<int>(kInit[2]))));
  _mm256_store_si256(reinterpret_cast<__m256i*>(hd), _mm256_add_epi32(d, _mm256_set1_epi32(static_cast<int>(kInit[3]))));
  // Unused lanes were computed along with the rest, but their results are dropped here.
  for (std::size_t lane = 0; lane < n; ++lane) {
    const std::uint32_t four[4] = {ha[lane], hb[lane], hc[lane], hd[lane]};
    store_digest(out[lane], four);
  }
}

}  // namespace

// out must have room for every input; the digest of inputs[i] lands in out[i], whichever path it
// took.
void sha256_128_many(std::span<const std::string_view> inputs, std::span<TermDigest> out) {
  // Asked once and kept. Running eight_lanes without AVX2 would stop the program on an illegal
  // instruction.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Short texts go through the lanes in groups of eight, the rest one by one.
  std::string_view group[8];
  // The input index of each lane, as long texts leave gaps: with short, long, short, lanes 0 and 1
  // belong to inputs 0 and 2.
  std::size_t where[8];
  std::size_t n = 0;
  const auto flush = [&] {
    // The lanes write side by side, while their places in out may be scattered.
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
    // Emptied as soon as it is full, so the next text finds n below 8.
    if (n == 8) flush();
  }
  // The last group may be partly filled.
  if (n > 0) flush();
}

}  // namespace corvalith::core
