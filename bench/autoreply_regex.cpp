// Compiling hostile auto-reply patterns: each must be refused (too complex,
// or a problem at a character) or accepted within the compiled-size and
// search-cache limits, in bounded time; and a pattern that would make a
// backtracking engine explode runs in linear time over a long chat line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/bot/replies/autoreply_rules.hpp"

namespace {

using namespace corvalith::core;

struct Hostile {
  const char* what;
  std::string pattern;
};

std::vector<Hostile> hostile_patterns() {
  return {
      {"nested counted repeats", "((a{100}){100}){100}"},
      {"wide counted repeat of a class", "[\\p{L}\\p{N}]{1000}"},
      // Within the 200 characters a match text may have.
      {"deep groups", std::string(99, '(') + "a" + std::string(99, ')')},
      {"long alternation", [] {
         std::string p;
         for (int i = 0; p.size() < 190; ++i) p += (i ? "|" : "") + std::string("w") + std::to_string(i * 7);
         return p;
       }()},
      {"repeat of a repeat of a class", "(\\w{1,99}[\\p{Greek}\\p{Han}]{1,99}){1,99}"},
      {"every character class", "[\\x{0}-\\x{10FFFF}]{200}x"},
      {"unclosed class", "abc[def"},
      {"bad repeat", "a**"},
      {"matches everything", "x*|y?"},
      {"catastrophic for backtracking", "(a|aa)*(b|c)*d"},
  };
}

AutoReply rule_with(std::string pattern) {
  AutoReply r;
  r.name = "bench";
  r.match.kind = MatchKind::Regex;
  r.match.text = std::move(pattern);
  r.reply = "ok";
  return r;
}

void BM_CompileHostile(benchmark::State& state) {
  const Hostile h = hostile_patterns()[static_cast<std::size_t>(state.range(0))];
  const AutoReply rule = rule_with(h.pattern);
  std::string outcome;
  for (auto _ : state) {
    auto compiled = compile_autoreply(rule);
    outcome = compiled ? "accepted" : autoreply_rule_error_text(compiled.error());
    benchmark::DoNotOptimize(compiled);
  }
  state.SetLabel(std::string(h.what) + ": " + outcome);
}
BENCHMARK(BM_CompileHostile)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_MatchLongLine(benchmark::State& state) {
  auto compiled = compile_autoreply(rule_with("(a|aa)*(b|c)*d"));
  if (!compiled) {
    state.SkipWithError("pattern refused");
    return;
  }
  const std::string line(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(autoreply_text_matches(*compiled, line));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MatchLongLine)->RangeMultiplier(2)->Range(250, 2'000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
