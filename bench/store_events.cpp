// The event log at size: recording events one transaction each (WAL,
// synchronous NORMAL), paging and top chatters over a large log, and pruning
// old chat.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "base/time.hpp"
#include "store/db/migrate.hpp"
#include "store/tables/events/event_summaries.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::store {
namespace {

// Returns a path unique to this process and benchmark name, emptied of leftovers but not created.
std::filesystem::path bench_folder(std::string_view name) {
  auto p = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-{}-{}", name, ::getpid());
  std::filesystem::remove_all(p);
  return p;
}

// The id and source_id differ for each i, so every call makes a new event, while the actors repeat
// over 5000 people: i = 12,345 gives event "ev12345" from "u2345". The one time given serves as
// both occurred_at and received_at.
core::Event chat_event(std::int64_t i, std::int64_t at) {
  core::kind::ChatMessage m;
  m.actor.platform = core::Platform::Twitch;
  m.actor.id = fmt::format("u{}", i % 5000);
  m.actor.display_name = fmt::format("viewer{}", i % 5000);
  m.content.text = "hello there, this is a chat message of ordinary length";
  core::Event e;
  e.id = fmt::format("ev{}", i);
  e.platform = core::Platform::Twitch;
  e.source_id = fmt::format("src{}", i);
  e.occurred_at = at;
  e.received_at = at;
  e.kind = std::move(m);
  return e;
}

// A log of `n` events, chat messages with a follow every `follow_every`,
// written in large transactions by SQL so the set-up costs seconds.
void fill_log(Database& db, std::int64_t n, std::int64_t first_at, std::int64_t follow_every = 0) {
  auto sample = chat_event(0, 0);
  // Each pass writes up to 50,000 consecutive numbers, so a million rows take 20 transactions. The
  // upper bound is clamped to n - 1 for a count that isn't a multiple of 50,000.
  for (std::int64_t done = 0; done < n; done += 50000) {
    auto r = db.with_write_transaction([&](Connection& c) {
      // Row i gets time first_at + i and actor i % 5000. With follow_every 10 and first_at 1000,
      // row 20 is a follow by u20 at 1020, and row 21 a chat message by u21. A follow_every of 0
      // makes every row a chat message. Because 5000 is a multiple of 10, a person whose number
      // ends in 0 only follows and the other 4,500 only chat.
      return execute(c,
                     "WITH RECURSIVE s(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM s WHERE i < ?2) "
                     "INSERT INTO events(id, platform, source_id, kind, origin, occurred_at, received_at, actor_id, "
                     "actor_name, data) SELECT 'f' || i, 'twitch', 'fs' || i, CASE WHEN ?4 > 0 AND i % ?4 = 0 THEN 'follow' "
                     "ELSE 'chat_message' END, 'live', ?3 + i, ?3 + i, 'u' || (i % 5000), 'viewer' || (i % 5000), "
                     "CASE WHEN ?4 > 0 AND i % ?4 = 0 THEN '{\"type\":\"follow\",\"actor\":{\"platform\":\"twitch\",\"id\":\"u' "
                     "|| (i % 5000) || '\",\"login\":null,\"display_name\":\"viewer\",\"avatar_url\":null,\"color\":null,"
                     "\"roles\":0,\"badges\":[],\"anonymous\":false}}' ELSE "
                     "'{\"type\":\"chat_message\",\"actor\":{\"platform\":\"twitch\",\"id\":\"u' || (i % 5000) || "
                     "'\",\"login\":null,\"display_name\":\"viewer\",\"avatar_url\":null,\"color\":null,\"roles\":' || "
                     "(i % 3) || ',\"badges\":[],\"anonymous\":false},\"content\":{\"text\":\"hi\",\"fragments\":[]},"
                     "\"reply_to\":null,\"is_action\":false}' END FROM s",
                     {done, std::min(done + 49999, n - 1), first_at, follow_every});
    });
    if (!r) {
      fmt::print("fill failed: {}\n", to_text(r.error()));
      std::abort();
    }
  }
}

void BM_InsertEventOneTransactionEach(benchmark::State& state) {
  const auto folder = bench_folder("insert");
  auto db = migrate_database(folder);
  if (!db) std::abort();
  constexpr std::int64_t kEvents = 100'000;
  std::vector<core::Event> events;
  events.reserve(kEvents);
  // Built before the timed loop, so making the events isn't counted in the rate.
  for (std::int64_t i = 0; i < kEvents; ++i) events.push_back(chat_event(i, 1'700'000'000'000 + i));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& e : events) {
      auto r = insert_event(*db, e);
      // A false result stops the run as an error does, so the rate counts only inserts reported as
      // successful.
      if (!r || !*r) std::abort();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["events_per_s"] = kEvents / s;
    fmt::print("insert_event: {} events, one transaction each, in {:.2f} s: {:.0f} per second (goal 20,000)\n", kEvents,
               s, kEvents / s);
  }
  std::filesystem::remove_all(folder);
}
// One iteration, because a second would insert the same ids into a log that already holds them.
BENCHMARK(BM_InsertEventOneTransactionEach)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The million-row log is shared by the benchmarks on this fixture. The library calls SetUp again
// for each run and uses a separate fixture object for each benchmark, so the database is static
// and SetUp returns early once it exists. That sharing relies on the benchmarks leaving the rows
// as they are: their checks expect exact counts, and a benchmark that wrote or deleted would upset
// the ones after it.
class BigLog : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    if (db_) return;
    folder_ = bench_folder("biglog");
    auto db = migrate_database(folder_);
    if (!db) std::abort();
    db_.emplace(std::move(*db));
    fill_log(*db_, kRows, 1000, kFollowEvery);
  }
  // The checks below derive from these two constants: 1,000,000 / 10 gives 100,000 follows, which
  // leaves 900,000 chat messages. Changing either one moves the expected counts with it.
  static constexpr std::int64_t kFollowEvery = 10;
  static constexpr std::int64_t kRows = 1'000'000;
  static inline std::optional<Database> db_;
  static inline std::filesystem::path folder_;
};

BENCHMARK_F(BigLog, PageNewest500)(benchmark::State& state) {
  const std::vector<std::string> none;
  for (auto _ : state) {
    auto page = list_events_page(*db_, std::nullopt, 500, none, true);
    // Requiring a full page keeps a short or empty result from passing as a fast one.
    if (!page || page->size() != 500) std::abort();
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK_REGISTER_F(BigLog, PageNewest500)->Unit(benchmark::kMillisecond);

BENCHMARK_F(BigLog, PageDeepByKind)(benchmark::State& state) {
  const std::vector<std::string> kinds{"chat_message"};
  for (auto _ : state) {
    // Starts from 500,000, the middle of the log, rather than an end. One row in ten is a follow,
    // so 100 chat messages are spread over about 111 rows.
    auto page = list_events_page(*db_, kRows / 2, 100, kinds, false);
    if (!page || page->size() != 100) std::abort();
  }
}
BENCHMARK_REGISTER_F(BigLog, PageDeepByKind)->Unit(benchmark::kMillisecond);

BENCHMARK_F(BigLog, TopChattersOverTheWholeLog)(benchmark::State& state) {
  for (auto _ : state) {
    // The range from 0 to INT64_MAX takes in every row, whose times run from 1000 to 1,000,999.
    // Each of the 4,500 chatters has 200 messages, so the top ten are picked among equals.
    auto a = count_chat_and_top_chatters(*db_, 0, INT64_MAX, 10);
    if (!a || a->messages != static_cast<std::uint64_t>(kRows - kRows / kFollowEvery)) std::abort();
  }
}
BENCHMARK_REGISTER_F(BigLog, TopChattersOverTheWholeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_F(BigLog, TallySupportEvents)(benchmark::State& state) {
  for (auto _ : state) {
    auto t = tally_support_events_with_max_seq(*db_, std::nullopt, std::nullopt);
    // Expects 100,000 follows; the other support tallies and the max seq aren't compared.
    if (!t || t->first.follows != static_cast<std::uint64_t>(kRows / kFollowEvery)) std::abort();
  }
}
BENCHMARK_REGISTER_F(BigLog, TallySupportEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_F(BigLog, ChattingModerators)(benchmark::State& state) {
  for (auto _ : state) {
    // The roles value in the chat rows cycles through 0, 1 and 2 by row number. Since 5000 isn't a
    // multiple of 3, each chatter appears with all three values over the log.
    auto m = list_chatting_moderators(*db_, 0, INT64_MAX, 200);
    if (!m) std::abort();
  }
}
BENCHMARK_REGISTER_F(BigLog, ChattingModerators)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PruneAMillionChatMessages(benchmark::State& state) {
  const auto folder = bench_folder("prune");
  auto db = migrate_database(folder);
  if (!db) std::abort();
  // Without follow_every the log is chat only, so the prune is expected to remove every row.
  fill_log(*db, 1'000'000, 1000);  // received long before any cut-off
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto n = prune_chat_events(*db, 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A count other than the full million aborts, so the time printed is for deleting the whole
    // log.
    if (!n || *n != 1'000'000) std::abort();
    fmt::print("prune_chat_events: {} rows deleted in {:.2f} s, the writer held for all of it\n", *n, s);
  }
  std::filesystem::remove_all(folder);
}
// One iteration only: the first pass empties the log, and a second would delete nothing and abort
// on the count.
BENCHMARK(BM_PruneAMillionChatMessages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvalith::store

BENCHMARK_MAIN();
