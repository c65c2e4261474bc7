// The chat filter and the blocked-content check over 100,000 chat lines of
// mixed kinds (plain, shouting, links written out, look-alikes, emoji,
// other scripts; about 30 bytes on average, like real chat), on one core;
// the figure to watch is messages per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/chat/chat_filter.hpp"
#include "core/speech/speech_text.hpp"

namespace {

using namespace corvalith::core;

// Makes a repeatable set of chat lines from fixed pieces and times two checks over it: both
// together, then each alone, so the combined cost can be split. Every benchmark builds its lines
// before the timed loop, and those that filter share one configuration. Results are kept from
// being optimised away, and each benchmark reports its rate in messages per second.
std::vector<std::string> chat_lines(std::size_t n) {
  // One literal is split in two because a hex escape takes in every hex digit after it, and the
  // "a" that follows would count as one.
  const std::vector<std::string> pieces = {
      "hello", "gg", "that was insane", "LETS GOOOO", "lol", "what game is this", "pog", "nice shot",
      "check example dot com", "fr33 f o l l o w e r s", "b u y viewers", "\xF0\x9F\x98\x82\xF0\x9F\x98\x82",
      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
      "caf\xC3\xA9", "!!!!!!!!", "sp\xE2\x80\x8B" "am", "visit https://www.clips.twitch.tv/abc", "ok", "@streamer hi",
      "h3ll0 fr1end", "sooooo good", "first", "can you play the next level", "wow", "KEKW KEKW"};
  // The fixed seed gives all three benchmarks the same lines, which makes their rates comparable.
  std::mt19937 rng(42);
  // Both bounds are included, hence the size less one; a line gets one to four pieces.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1), words(1, 4);
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string line;
    for (std::size_t w = words(rng); w > 0; --w) {
      if (!line.empty()) line.push_back(' ');
      line += pieces[pick(rng)];
    }
    out.push_back(std::move(line));
  }
  return out;
}

FilterConfig config() {
  FilterConfig c;
  // These lists are filled by position, so their values must follow the order of the fields in
  // each part of the configuration.
  c.words = {true, {"spam", "free followers", "scam link", "bot", "cheap viewers", "idiot", "loser", "noob"}, true,
             FilterAction::Delete};
  c.links = {true, 15, {"clips.twitch.tv", "youtube.com", "youtu.be"}, FilterAction::Delete, true};
  c.caps = {true, 15, 80, FilterAction::Delete};
  c.emotes = {true, 15, FilterAction::Delete};
  c.symbols = {true, 50, FilterAction::Delete};
  c.solicitation = {true, FilterAction::Delete};
  c.timeout_seconds = 600;
  c.exempt_roles = 3;
  return c;
}

void BM_FilterAndBlockedContent(benchmark::State& state) {
  const auto lines = chat_lines(100'000);
  std::size_t bytes = 0;
  // Counts bytes, not characters, so a piece in another script weighs more than its length on
  // screen.
  for (const auto& l : lines) bytes += l.size();
  state.counters["avg_bytes"] = static_cast<double>(bytes) / static_cast<double>(lines.size());
  const FilterConfig c = config();
  std::size_t flagged = 0;
  for (auto _ : state) {
    for (const auto& line : lines) {
      const FilterVerdict v = apply_chat_filter(c, RoleSet{8}, line, 0);
      // Runs even when the filter has already flagged the line, so each line pays for both checks.
      const bool blocked = contains_blocked_content(line);
      // Adds 0, 1 or 2 per line and keeps growing over the iterations; it exists to make the
      // results used, not as a count of flagged lines.
      flagged += (v.action != VerdictAction::Allow) + blocked;
    }
  }
  benchmark::DoNotOptimize(flagged);
  // The total is divided by the measured time: three iterations of 100,000 lines make 300,000
  // messages.
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}
// A fixed count replaces the library's own search for one, as a single pass already covers 100,000
// lines.
BENCHMARK(BM_FilterAndBlockedContent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterOnly(benchmark::State& state) {
  const auto lines = chat_lines(100'000);
  const FilterConfig c = config();
  for (auto _ : state) {
    for (const auto& line : lines) benchmark::DoNotOptimize(apply_chat_filter(c, RoleSet{8}, line, 0));
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlockedContentOnly(benchmark::State& state) {
  const auto lines = chat_lines(100'000);
  for (auto _ : state) {
    for (const auto& line : lines) benchmark::DoNotOptimize(contains_blocked_content(line));
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockedContentOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
