// Rendering a message template of 20 placeholders (some with filters) from a
// table of values, as an alert title, a label or a bot reply is rendered on
// every event; and the one-call form that parses the text each time.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text/template.hpp"

namespace {

using corvalith::core::TemplateValues;

std::string twenty_placeholders() {
  std::string t;
  for (int k = 0; k < 20; ++k) {
    t += "item {v" + std::to_string(k);
    if (k % 4 == 1) t += "|upper";
    if (k % 4 == 2) t += "|truncate:8";
    if (k % 4 == 3) t += "|default:none";
    t += "}, ";
  }
  return t + "thanks {name|title}!";
}

TemplateValues values() {
  TemplateValues v;
  for (int k = 0; k < 20; ++k) v["v" + std::to_string(k)] = k % 7 == 3 ? "" : "value number " + std::to_string(k);
  v["name"] = "ann lee";
  return v;
}

void render_parsed(benchmark::State& state) {
  const auto parts = corvalith::core::parse_template(twenty_placeholders());
  if (!parts) {
    state.SkipWithError("the template does not parse");
    return;
  }
  const TemplateValues v = values();
  for (auto _ : state) benchmark::DoNotOptimize(corvalith::core::render_template(*parts, v));
  state.SetItemsProcessed(state.iterations());
}

void render_text_each_time(benchmark::State& state) {
  const std::string text = twenty_placeholders();
  const TemplateValues v = values();
  for (auto _ : state) benchmark::DoNotOptimize(corvalith::core::render_text(v, text));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(render_parsed)->Name("render_template/20_placeholders");
BENCHMARK(render_text_each_time)->Name("render_text/20_placeholders");

}  // namespace

BENCHMARK_MAIN();
