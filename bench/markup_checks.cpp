// The custom alert markup and CSS checks on inputs from 1,000 to 20,000
// characters: realistic ones and hostile ones (deep "<" runs, unclosed
// quotes, comment openers, escape floods). The time must grow linearly:
// the fitted complexity should come out O(N).
#include <benchmark/benchmark.h>

#include <string>

#include "core/alerts/rules/alert_markup.hpp"
#include "core/look/custom_css.hpp"

namespace {

using namespace corvalith::core;

std::string repeat_to(std::string_view unit, std::size_t chars) {
  std::string out;
  while (out.size() < chars) out.append(unit);
  out.resize(chars);
  return out;
}

const TokenSet kNoTokens;

void BM_MarkupRealistic(benchmark::State& state) {
  const std::string html = repeat_to(
      "<div class=\"row\" title=\"{name}\"><b style=\"color:#fff;font-weight:700\">{name}</b> sent {amount}! "
      "<img src=\"data:image/png;base64,AAAA\" alt=\"{name}\"><!-- note --></div>",
      static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scan_custom_alert_html("Look", html, kNoTokens));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MarkupRealistic)->RangeMultiplier(2)->Range(1'000, 20'000)->Complexity();

// Each hostile shape on its own, so a shape that grows faster than the text
// shows up by name.
constexpr std::string_view kHostileMarkup[] = {
    "<a b=1 ",                     // attributes without an end
    "<!--x-",                      // a comment opener that never closes
    "<!-- a --><b>",               // many comments
    "<style>a{}</stylex ",         // end-tag look-alikes inside style
    "{{{{{{{name",                 // braces without an end
    "<p style='&#40;&lpar;&#x28;",  // references in an unclosed value
    "<i title=\"{name}\">",        // many tags with tokens
};

void BM_MarkupHostile(benchmark::State& state) {
  const std::string html = repeat_to(kHostileMarkup[state.range(0)], static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(scan_custom_alert_html("Look", html, kNoTokens));
  state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_MarkupHostile)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1'000, 5'000, 20'000}});

void BM_CssRealistic(benchmark::State& state) {
  const std::string css = repeat_to(
      ".alert .title{color:#fff;text-shadow:0 0 4px rgba(0,0,0,.5)} /* big */ .x{background:url(data:image/png;base64,AAAA)} ",
      static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(check_custom_css("css", css));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CssRealistic)->RangeMultiplier(2)->Range(1'000, 20'000)->Complexity();

constexpr std::string_view kHostileCss[] = {
    "url(data:image/",  // every url( examined
    "/*",
    "\\",
    "'\\'",
    "\\000041",
    "a{content:'/*'}",
};

void BM_CssHostile(benchmark::State& state) {
  const std::string css = repeat_to(kHostileCss[state.range(0)], static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(check_custom_css("css", css));
  state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_CssHostile)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1'000, 5'000, 20'000}});

}  // namespace

BENCHMARK_MAIN();
