/*
 * Polls the Studio for one direct output and turns each answer into the destination's status until
 * a stop, an error or a null answer. The watch loop asks, a reader that touches no engine state
 * translates the JSON, and the result is written through the status writer. The byte count of the
 * answer before is the one value carried between rounds, as the bit rate is the difference of two
 * counts. Every way out of the loop leads to the same ending: the output is closed first, then the
 * running entry is removed if it still carries this watch's mark.
 */
#include "engine/golive_tasks/loop/direct_output_watch.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/members.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

namespace {

using json::flag_of;
using json::member;

namespace ds = golive::destination_state;
// The rate in read_direct_status divides by a fixed 125 and so counts on this being one second.
// Another period needs another divisor.
constexpr auto kPeriod = std::chrono::seconds(1);

// A negative number, a fraction or a quoted number counts as absent, so one odd member can't spoil
// the rest of the answer.
std::optional<std::uint64_t> unsigned_member(const json::Value& v, const char* name) {
  const auto* m = member(v, name);
  if (m == nullptr || !m->is_number_unsigned()) return std::nullopt;
  return m->get<std::uint64_t>();
}

std::optional<std::string> text_member(const json::Value& v, const char* name) {
  const auto* m = member(v, name);
  if (m == nullptr || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::uint32_t whole_ms(float rtt) {
  if (!std::isfinite(rtt) || rtt <= 0) return 0;
  if (rtt >= 4294967295.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::lround(rtt));
}

// Takes an object with three named figures or an array of exactly three in the same order. It is
// all or nothing: one missing or non-numeric figure drops the whole link rather than showing a
// made-up 0.
std::optional<golive::LinkStats> read_link(const json::Value& answer) {
  const auto* link = member(answer, "link");
  if (link == nullptr) return std::nullopt;
  float figures[3] = {};
  if (link->is_object()) {
    const char* names[3] = {"rtt_ms", "lost_pct", "resent_pct"};
    for (int i = 0; i < 3; ++i) {
      const auto* m = member(*link, names[i]);
      if (m == nullptr || !m->is_number()) return std::nullopt;
      figures[i] = m->get<float>();
    }
  } else if (link->is_array() && link->size() == 3) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (!(*link)[i].is_number()) return std::nullopt;
      figures[i] = (*link)[i].get<float>();
    }
  } else {
    return std::nullopt;
  }
  return golive::LinkStats{whole_ms(figures[0]), figures[1], figures[2]};
}

// Writes one reading; "since_ms" moves only when the kind of state changes.
void store_reading(golive::StatusWriter& status, DirectReading reading) {
  const auto now = golive::unix_ms_now();
  status.modify([&](golive::DestinationStatus& s) {
    // Compares which alternative the states hold, not their contents, so a new reason within the
    // same kind keeps the old start time. This has to come before the new state is moved in.
    if (s.state.index() != reading.state.index()) s.since_ms = now;
    s.state = std::move(reading.state);
    s.kbps = reading.kbps;
    s.dropped = reading.dropped;
    s.link = reading.link;
  });
}

// The Studio's output is closed whatever it answers; the entry goes only while it is still this watch's.
async::Task<void> finish(Engine& engine, const std::string& id, studio::StudioHost& host,
                         const std::shared_ptr<const bool>& mark) {
  // Awaited before the entry is touched, so whoever sees the entry gone can count on the close
  // having been answered.
  auto closing = host.close_direct_output(id);
  (void)co_await std::move(closing);
  // The entry is moved out and handed back, so it is destroyed after the update on the map is over
  // and not inside it.
  std::optional<RunningDestination> gone = engine.golive().running.update([&](auto& running) {
    std::optional<RunningDestination> taken;
    auto it = running.find(id);
    // Compares the pointers, not the bools behind them. After a restart the same id holds an entry
    // with another mark, and this one must not remove it.
    if (it != running.end() && it->second.direct_watch == mark) {
      taken = std::move(it->second);
      running.erase(it);
    }
    return taken;
  });
  // Its handle is this task's own: nobody waits for it.
  if (gone) gone->task.reset();
  gone.reset();
  refresh_peer_signals(engine.golive());
}

}  // namespace

DirectReading read_direct_status(const json::Value& answer, std::uint64_t& last_bytes) {
  DirectReading r;
  const std::uint64_t bytes = unsigned_member(answer, "bytes").value_or(0);
  // Without this test the unsigned subtraction would wrap to a huge number when an output restarts
  // its count: 1000 after 5000 leaves the rate at 0 instead.
  if (bytes >= last_bytes) {
    // 125 bytes are one kilobit: 250000 after 125000 gives 1000.
    r.kbps = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((bytes - last_bytes) / 125, std::numeric_limits<std::uint32_t>::max()));
  }
  // Moves after a drop as well, so the next rate is measured from the new count: 5000, 1000,
  // 126000 reads as 0 and then 1000 kbit/s.
  last_bytes = bytes;
  // The order decides when several flags are set: failed wins over reconnecting, and reconnecting
  // over active. With none of them the output counts as still connecting.
  if (flag_of(&answer, "failed")) {
    const auto attempts = unsigned_member(answer, "attempts").value_or(0);
    r.state = ds::Failed{.reason = text_member(answer, "reason").value_or(std::string(kDirectFailedReason)),
                         .detail = text_member(answer, "detail"),
                         .attempts = static_cast<std::uint32_t>(attempts),
                         .refused = flag_of(&answer, "refused")};
  } else if (flag_of(&answer, "reconnecting")) {
    r.state = ds::Reconnecting{.reason = text_member(answer, "reason").value_or(std::string(kDirectReconnectingReason)),
                               .retry_in_ms = 0,
                               .attempt = 0};
  } else if (flag_of(&answer, "active")) {
    r.state = ds::Live{};
  } else {
    r.state = ds::Connecting{};
  }
  r.dropped = unsigned_member(answer, "dropped").value_or(0);
  r.link = read_link(answer);
  return r;
}

async::Task<void> golive_stats_task(EngineRef engine, std::string id, golive::StopReceiver stop,
                                    std::shared_ptr<studio::StudioHost> host, golive::StatusWriter status,
                                    std::shared_ptr<const bool> mark) {
  std::uint64_t last_bytes = 0;
  bool first = true;
  for (;;) {
    if (!first) {
      // Waits for the stop and the clock together, so a stop is acted on at once and not up to a
      // second later. Index 0 is the stop.
      auto race = async::first_of(golive::wait_for_stop(stop), async::sleep_for(kPeriod));
      auto woke = co_await std::move(race);
      if (woke.index() == 0) break;
    }
    first = false;
    // The first round skips the wait above, so a stop that came before the watch began is caught
    // here, before the Studio is asked.
    if (stop.closed() || stop.get()) break;
    auto asking = host->direct_output_status(id);
    auto answer = co_await std::move(asking);
    if (!answer || answer->is_null()) break;
    // A failed answer is stored like any other and the asking goes on; only an error, a null or
    // the stop ends the loop.
    store_reading(status, read_direct_status(*answer, last_bytes));
  }
  // The ending borrows the id, the host and the mark from this coroutine, which stays alive
  // because it awaits it.
  auto ending = finish(*engine, id, *host, mark);
  co_await std::move(ending);
}

}  // namespace corvalith::engine
