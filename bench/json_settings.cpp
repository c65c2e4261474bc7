// Reading and writing a 100 KiB settings-like document through the record
// forms, against nlohmann's own parse and dump of the same text.
#include <benchmark/benchmark.h>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "bench/ratio_reporter.hpp"

namespace bench_json {

namespace json = corvalith::json;

// make_settings casts 0, 1 and 2 to this type, and the texts in the form below follow the same
// order, so a change here must be made in all three places.
enum class Mode { Queue, Interrupt, Skip };
CORVALITH_JSON_ENUM(Mode);
CORVALITH_JSON_ENUM_FORM(Mode, "queue", "interrupt", "skip")

struct Variant {
  std::string name;
  std::uint32_t weight = 1;
  double volume = 0.8;
  std::optional<std::string> sound;
  std::vector<std::string> tags;
};
CORVALITH_JSON_RECORD(Variant);
// A new member of Variant needs its own field entry here as well, or it takes no part in reading
// and writing.
CORVALITH_JSON_RECORD_FORM(Variant, "Variant", json::field("name", &Variant::name),
                           json::field("weight", &Variant::weight, json::kDefault),
                           json::field("volume", &Variant::volume, json::kDefault),
                           json::field("sound", &Variant::sound), json::field("tags", &Variant::tags, json::kDefault))

struct Rule {
  std::string id;
  // make_settings leaves this alone, so it is true in every rule of the document.
  bool enabled = true;
  std::int32_t priority = 0;
  Mode mode = Mode::Queue;
  std::uint64_t min_amount = 0;
  std::string message;
  std::vector<Variant> variants;
};
CORVALITH_JSON_RECORD(Rule);
CORVALITH_JSON_RECORD_FORM(Rule, "Rule", json::field("id", &Rule::id), json::field("enabled", &Rule::enabled),
                           json::field("priority", &Rule::priority), json::field("mode", &Rule::mode),
                           json::field("min_amount", &Rule::min_amount), json::field("message", &Rule::message),
                           json::field("variants", &Rule::variants))

struct Settings {
  std::uint32_t version = 1;
  std::string theme;
  std::vector<Rule> rules;
  std::map<std::string, std::string> labels;
};
CORVALITH_JSON_RECORD(Settings);
CORVALITH_JSON_RECORD_FORM(Settings, "Settings", json::field("version", &Settings::version),
                           json::field("theme", &Settings::theme), json::field("rules", &Settings::rules),
                           json::field("labels", &Settings::labels, json::kDefault))

Settings make_settings() {
  // Nothing here is random, so every call builds the same settings. BM_FormWrite relies on that:
  // it writes its own copy but counts the size of document().
  Settings s;
  s.theme = "midnight \"neon\" édition";
  for (int i = 0; s.rules.size() < 210; ++i) {
    Rule r;
    r.id = "01HZX" + std::to_string(100000 + i);
    // Runs from -3 to 3, so negative numbers are covered too: i = 0 gives -3 and i = 10 gives 0.
    r.priority = i % 7 - 3;
    r.mode = static_cast<Mode>(i % 3);
    r.min_amount = static_cast<std::uint64_t>(i) * 250;
    // The quotes in the theme and the backslash and newline here must be escaped in JSON, while
    // the emoji is four bytes of UTF-8. This keeps the string code off a path of plain ASCII only.
    r.message = "{user} just tipped {amount}! Thank you \xF0\x9F\x8E\x89 \\o/ line\nbreak";
    for (int v = 0; v < 3; ++v) {
      Variant var;
      var.name = "variant " + std::to_string(v);
      var.weight = static_cast<std::uint32_t>(v + 1);
      // Gives 0.1, 0.35 and 0.6, none of which is exact in binary, so number conversion has real
      // work to do.
      var.volume = 0.25 * v + 0.1;
      // Variants 0 and 2 get a sound and variant 1 stays empty, so both states of the optional
      // occur in each rule.
      if (v % 2 == 0) var.sound = "sounds/alert-" + std::to_string(v) + ".ogg";
      var.tags = {"big", "loud", "t" + std::to_string(i)};
      r.variants.push_back(var);
    }
    s.rules.push_back(r);
  }
  // The map sorts its keys as text, so label_10 is written before label_2.
  for (int i = 0; i < 200; ++i) s.labels["label_" + std::to_string(i)] = "value " + std::to_string(i * 31);
  return s;
}

// Written once by our own writer and then shared, so the three read benchmarks parse exactly the
// same text.
const std::string& document() {
  static const std::string text = json::to_text(make_settings());
  return text;
}

void BM_FormRead(benchmark::State& state) {
  const auto& text = document();
  for (auto _ : state) {
    auto s = json::from_text<Settings>(text);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["doc_kib"] = static_cast<double>(text.size()) / 1024.0;
}

// Stops at a generic value where BM_FormRead goes on to fill the structs, so it is the closer
// match to BM_NlohmannParse.
void BM_ValueRead(benchmark::State& state) {
  const auto& text = document();
  for (auto _ : state) {
    auto v = json::parse_value(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  const auto& text = document();
  for (auto _ : state) {
    auto v = json::Value::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FormWrite(benchmark::State& state) {
  // Built before the loop, so only the writing is timed.
  const Settings s = make_settings();
  for (auto _ : state) {
    auto t = json::to_text(s);
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void BM_NlohmannDump(benchmark::State& state) {
  const auto v = json::Value::parse(document());
  for (auto _ : state) {
    auto t = v.dump();
    benchmark::DoNotOptimize(t);
  }
  // Counts the size of document() rather than of the dumped text, so that both write benchmarks
  // work out their rate from the same number of bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

BENCHMARK(BM_FormRead);
BENCHMARK(BM_ValueRead);
BENCHMARK(BM_NlohmannParse);
BENCHMARK(BM_FormWrite);
BENCHMARK(BM_NlohmannDump);

}  // namespace bench_json

int main(int argc, char** argv) {
  // Each pair is ours first, then its baseline. The names must match the reported ones: adding
  // Iterations(1) to a benchmark, for example, would append /iterations:1 to its name.
  return bench::run_with_ratios(argc, argv,
                                {{"BM_FormRead", "BM_NlohmannParse"},
                                 {"BM_ValueRead", "BM_NlohmannParse"},
                                 {"BM_FormWrite", "BM_NlohmannDump"}});
}
