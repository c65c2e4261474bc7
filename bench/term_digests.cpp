// The blocked-term check's truncated SHA-256 digests of many short texts (the
// words of chat lines and their windows of 5 to 12 characters, as the check
// hashes them), two ways: side by side in vector lanes (ours, AVX-512 or
// AVX2), and one by one through OpenSSL (the baseline: a fetched digest and one
// reused context, OpenSSL's quickest form, on SHA extensions where the
// processor has them), as the single digests are made. The figure to watch is
// the digests per second, and the ratio below the table; NO512=1 measures the
// AVX2 lanes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.hpp"
#include "core/chat/digest_batch.hpp"

namespace {

using namespace corvalith::core;

// About 2,000 texts of 2 to 24 bytes: words and their windows.
std::vector<std::string> probe_texts() {
  const std::vector<std::string> words = {"hello", "gg", "insane", "letsgoooo", "lol", "what", "game", "pog",
                                          "example", "followers", "viewers", "privet", "konnichiwa", "cafe",
                                          "streamer", "friend", "sooooo", "first", "level", "kekw", "subscribe",
                                          "giveaway", "emotes", "thanks", "raid", "clip", "replay", "wow"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::vector<std::string> out;
  while (out.size() < 2000) {
    std::string word = words[pick(rng)] + words[pick(rng)];
    out.push_back(word);
    for (std::size_t len = 5; len <= 12 && len <= word.size(); ++len) {
      for (std::size_t at = 0; at + len <= word.size(); at += 3) out.push_back(word.substr(at, len));
    }
  }
  return out;
}

void count(benchmark::State& state, std::size_t texts) {
  state.counters["digests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * texts), benchmark::Counter::kIsRate);
}

void BM_Lanes(benchmark::State& state) {
  const auto texts = probe_texts();
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<TermDigest> out(views.size());
  for (auto _ : state) {
    sha256_128_many(views, out);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, texts.size());
}
BENCHMARK(BM_Lanes);

void BM_OpenSsl(benchmark::State& state) {
  const auto texts = probe_texts();
  std::vector<TermDigest> out(texts.size());
  EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char full[EVP_MAX_MD_SIZE];
  for (auto _ : state) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EVP_DigestInit_ex2(ctx, md, nullptr);
      EVP_DigestUpdate(ctx, texts[i].data(), texts[i].size());
      EVP_DigestFinal_ex(ctx, full, nullptr);
      std::memcpy(out[i].data(), full, out[i].size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  count(state, texts.size());
}
BENCHMARK(BM_OpenSsl);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"BM_Lanes", "BM_OpenSsl"}});
}
