// First, and without the precompiled header (core/CMakeLists.txt): fmt's
// headers leave __OPTIMIZE__ defined in an unoptimised build (g++ 12 does not
// undo it at pop_options), and the intrinsics' headers then pick their inline
// forms, whose immediates -O0 cannot see.
#include <immintrin.h>

#include "core/chat/digest_batch.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "core/chat/sha256_constants.hpp"

namespace corvalith::core {

namespace {

// Texts of up to 55 bytes fit one padded block.
constexpr std::size_t kOneBlock = 55;

// The AVX2 road: eight texts side by side, one per 32-bit lane. The rounds
// are unrolled with the state renamed instead of moved, and the texts are
// read into the lanes with gathers rather than byte by byte.
#define CORVALITH_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The count is a template argument: the shift instructions take an immediate,
// which an unoptimised build cannot see through a function argument.
template <int R>
CORVALITH_AVX2 __m256i ror8(__m256i x) { return _mm256_or_si256(_mm256_srli_epi32(x, R), _mm256_slli_epi32(x, 32 - R)); }

CORVALITH_AVX2 __m256i xor3(__m256i x, __m256i y, __m256i z) { return _mm256_xor_si256(_mm256_xor_si256(x, y), z); }

CORVALITH_AVX2 void round8(__m256i a, __m256i b, __m256i c, __m256i& d, __m256i e, __m256i f, __m256i g, __m256i& h,
                           __m256i kw) {
  const __m256i s1 = xor3(ror8<6>(e), ror8<11>(e), ror8<25>(e));
  const __m256i ch = _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
  const __m256i t1 = _mm256_add_epi32(_mm256_add_epi32(h, s1), _mm256_add_epi32(ch, kw));
  const __m256i s0 = xor3(ror8<2>(a), ror8<13>(a), ror8<22>(a));
  const __m256i maj = _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
  d = _mm256_add_epi32(d, t1);
  h = _mm256_add_epi32(t1, _mm256_add_epi32(s0, maj));
}

__attribute__((target("avx2"))) void eight_lanes(const std::string_view* in, std::size_t n, TermDigest* out) {
  alignas(32) std::uint8_t blocks[8][64] = {};
  alignas(32) std::uint32_t bits[8] = {};
  std::size_t used_words = 1;
  for (std::size_t lane = 0; lane < n; ++lane) {
    const std::size_t size = in[lane].size();
    if (size > 0) std::memcpy(blocks[lane], in[lane].data(), size);
    blocks[lane][size] = 0x80;
    bits[lane] = static_cast<std::uint32_t>(size * 8);
    used_words = std::max(used_words, size / 4 + 1);
  }
  const __m256i swap = _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10,
                                       11, 4, 5, 6, 7, 0, 1, 2, 3);
  const __m256i rows = _mm256_set_epi32(112, 96, 80, 64, 48, 32, 16, 0);
  const auto* base = reinterpret_cast<const int*>(blocks);
  __m256i w[64];
  for (std::size_t t = 0; t < 16; ++t) {
    if (t < used_words) {
      const __m256i v = _mm256_i32gather_epi32(base, _mm256_add_epi32(rows, _mm256_set1_epi32(static_cast<int>(t))), 4);
      w[t] = _mm256_shuffle_epi8(v, swap);
    } else {
      w[t] = _mm256_setzero_si256();
    }
  }
  w[15] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bits));
  for (int t = 16; t < 64; ++t) {
    const __m256i s0 = xor3(ror8<7>(w[t - 15]), ror8<18>(w[t - 15]), _mm256_srli_epi32(w[t - 15], 3));
    const __m256i s1 = xor3(ror8<17>(w[t - 2]), ror8<19>(w[t - 2]), _mm256_srli_epi32(w[t - 2], 10));
    w[t] = _mm256_add_epi32(_mm256_add_epi32(w[t - 16], s0), _mm256_add_epi32(w[t - 7], s1));
  }
  for (int t = 0; t < 64; ++t) w[t] = _mm256_add_epi32(w[t], _mm256_set1_epi32(static_cast<int>(kSha256Round[t])));
  __m256i a = _mm256_set1_epi32(static_cast<int>(kSha256Init[0])), b = _mm256_set1_epi32(static_cast<int>(kSha256Init[1]));
  __m256i c = _mm256_set1_epi32(static_cast<int>(kSha256Init[2])), d = _mm256_set1_epi32(static_cast<int>(kSha256Init[3]));
  __m256i e = _mm256_set1_epi32(static_cast<int>(kSha256Init[4])), f = _mm256_set1_epi32(static_cast<int>(kSha256Init[5]));
  __m256i g = _mm256_set1_epi32(static_cast<int>(kSha256Init[6])), h = _mm256_set1_epi32(static_cast<int>(kSha256Init[7]));
  for (int t = 0; t < 64; t += 8) {
    round8(a, b, c, d, e, f, g, h, w[t]);
    round8(h, a, b, c, d, e, f, g, w[t + 1]);
    round8(g, h, a, b, c, d, e, f, w[t + 2]);
    round8(f, g, h, a, b, c, d, e, w[t + 3]);
    round8(e, f, g, h, a, b, c, d, w[t + 4]);
    round8(d, e, f, g, h, a, b, c, w[t + 5]);
    round8(c, d, e, f, g, h, a, b, w[t + 6]);
    round8(b, c, d, e, f, g, h, a, w[t + 7]);
  }
  // The first four state words, back in byte order, give the 16 bytes kept.
  alignas(32) std::uint32_t words[4][8];
  const __m256i first[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    const __m256i sum = _mm256_add_epi32(first[i], _mm256_set1_epi32(static_cast<int>(kSha256Init[i])));
    _mm256_store_si256(reinterpret_cast<__m256i*>(words[i]), _mm256_shuffle_epi8(sum, swap));
  }
  for (std::size_t lane = 0; lane < n; ++lane) {
    for (int i = 0; i < 4; ++i) std::memcpy(out[lane].data() + 4 * i, &words[i][lane], 4);
  }
}

#undef CORVALITH_AVX2

// The AVX-512 road: sixteen texts side by side, each rotate one instruction
// and each three-way logic step (the sigma sums, choose, majority) one
// instruction. The rounds are unrolled with the state renamed instead of
// moved, and the texts are packed with masked loads and gathers rather than
// byte by byte.
#pragma GCC diagnostic push
// GCC 12's own intrinsic headers trip this on their placeholder operands.
#pragma GCC diagnostic ignored "-Wuninitialized"
#define CORVALITH_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

template <int R>
CORVALITH_AVX512 __m512i ror16(__m512i x) { return _mm512_ror_epi32(x, R); }

CORVALITH_AVX512 void round16(__m512i a, __m512i b, __m512i c, __m512i& d, __m512i e, __m512i f, __m512i g,
                              __m512i& h, __m512i kw) {
  const __m512i s1 = _mm512_ternarylogic_epi32(ror16<6>(e), ror16<11>(e), ror16<25>(e), 0x96);
  const __m512i ch = _mm512_ternarylogic_epi32(e, f, g, 0xCA);  // e ? f : g
  const __m512i t1 = _mm512_add_epi32(_mm512_add_epi32(h, s1), _mm512_add_epi32(ch, kw));
  const __m512i s0 = _mm512_ternarylogic_epi32(ror16<2>(a), ror16<13>(a), ror16<22>(a), 0x96);
  const __m512i maj = _mm512_ternarylogic_epi32(a, b, c, 0xE8);
  d = _mm512_add_epi32(d, t1);
  h = _mm512_add_epi32(t1, _mm512_add_epi32(s0, maj));
}

__attribute__((target("avx512f,avx512bw"))) void sixteen_lanes(const std::string_view* in, std::size_t n,
                                                               TermDigest* out) {
  alignas(64) std::uint8_t blocks[16][64];
  alignas(64) std::uint32_t bits[16] = {};
  std::size_t used_words = 1;
  for (std::size_t lane = 0; lane < 16; ++lane) {
    const std::size_t size = lane < n ? in[lane].size() : 0;
    const __mmask64 keep = size == 0 ? 0 : ~__mmask64{0} >> (64 - size);
    _mm512_store_si512(blocks[lane], _mm512_maskz_loadu_epi8(keep, lane < n ? static_cast<const void*>(in[lane].data()) : blocks[lane]));
    blocks[lane][size] = 0x80;
    bits[lane] = static_cast<std::uint32_t>(size * 8);
    used_words = std::max(used_words, size / 4 + 1);
  }
  // Each lane's block read as big-endian words, one word of every lane at a time.
  const __m512i swap = _mm512_set4_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);
  const __m512i rows = _mm512_mullo_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                                          _mm512_set1_epi32(16));
  __m512i w[64];
  for (std::size_t t = 0; t < 16; ++t) {
    if (t < used_words) {
      const __m512i v = _mm512_i32gather_epi32(_mm512_add_epi32(rows, _mm512_set1_epi32(static_cast<int>(t))), blocks, 4);
      w[t] = _mm512_shuffle_epi8(v, swap);
    } else {
      w[t] = _mm512_setzero_si512();
    }
  }
  w[15] = _mm512_load_si512(bits);
  for (int t = 16; t < 64; ++t) {
    const __m512i s0 = _mm512_ternarylogic_epi32(ror16<7>(w[t - 15]), ror16<18>(w[t - 15]), _mm512_srli_epi32(w[t - 15], 3), 0x96);
    const __m512i s1 = _mm512_ternarylogic_epi32(ror16<17>(w[t - 2]), ror16<19>(w[t - 2]), _mm512_srli_epi32(w[t - 2], 10), 0x96);
    w[t] = _mm512_add_epi32(_mm512_add_epi32(w[t - 16], s0), _mm512_add_epi32(w[t - 7], s1));
  }
  for (int t = 0; t < 64; ++t) w[t] = _mm512_add_epi32(w[t], _mm512_set1_epi32(static_cast<int>(kSha256Round[t])));
  __m512i a = _mm512_set1_epi32(static_cast<int>(kSha256Init[0])), b = _mm512_set1_epi32(static_cast<int>(kSha256Init[1]));
  __m512i c = _mm512_set1_epi32(static_cast<int>(kSha256Init[2])), d = _mm512_set1_epi32(static_cast<int>(kSha256Init[3]));
  __m512i e = _mm512_set1_epi32(static_cast<int>(kSha256Init[4])), f = _mm512_set1_epi32(static_cast<int>(kSha256Init[5]));
  __m512i g = _mm512_set1_epi32(static_cast<int>(kSha256Init[6])), h = _mm512_set1_epi32(static_cast<int>(kSha256Init[7]));
  for (int t = 0; t < 64; t += 8) {
    round16(a, b, c, d, e, f, g, h, w[t]);
    round16(h, a, b, c, d, e, f, g, w[t + 1]);
    round16(g, h, a, b, c, d, e, f, w[t + 2]);
    round16(f, g, h, a, b, c, d, e, w[t + 3]);
    round16(e, f, g, h, a, b, c, d, w[t + 4]);
    round16(d, e, f, g, h, a, b, c, w[t + 5]);
    round16(c, d, e, f, g, h, a, b, w[t + 6]);
    round16(b, c, d, e, f, g, h, a, w[t + 7]);
  }
  // The first four state words, back in byte order, give the 16 bytes kept.
  alignas(64) std::uint32_t words[4][16];
  const __m512i first[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    const __m512i sum = _mm512_add_epi32(first[i], _mm512_set1_epi32(static_cast<int>(kSha256Init[i])));
    _mm512_store_si512(words[i], _mm512_shuffle_epi8(sum, swap));
  }
  for (std::size_t lane = 0; lane < n; ++lane) {
    for (int i = 0; i < 4; ++i) std::memcpy(out[lane].data() + 4 * i, &words[i][lane], 4);
  }
}

#undef CORVALITH_AVX512
#pragma GCC diagnostic pop

}  // namespace

void sha256_128_many(std::span<const std::string_view> inputs, std::span<TermDigest> out) {
  static const bool avx512 = getenv("NO512") == nullptr && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const std::size_t lanes = avx512 ? 16 : 8;
  // Short texts go through the lanes in groups, the rest one by one.
  std::string_view group[16];
  std::size_t where[16];
  std::size_t n = 0;
  const auto flush = [&] {
    TermDigest d[16];
    if (avx512) {
      sixteen_lanes(group, n, d);
    } else {
      eight_lanes(group, n, d);
    }
    for (std::size_t i = 0; i < n; ++i) out[where[i]] = d[i];
    n = 0;
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!(avx512 || avx2) || inputs[i].size() > kOneBlock) {
      out[i] = sha256_128(inputs[i]);
      continue;
    }
    group[n] = inputs[i];
    where[n++] = i;
    if (n == lanes) flush();
  }
  if (n > 0) flush();
}

}  // namespace corvalith::core
