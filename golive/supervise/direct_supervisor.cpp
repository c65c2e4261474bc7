/*
 * Serves one destination for its task's whole life: waits for the hub to have a stream, runs
 * attempts at sending it, and after a failure either retries or gives up until the stream changes.
 * Streams are told apart by generation, and one already served isn't taken up again. The attempts
 * write to the same status as the supervisor, which reads back what they left there to judge how
 * long they were live. The supervisor's waits are raced against the stop flag, listed first, so
 * index 0 means stop.
 */
#include "golive/supervise/direct_supervisor.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "golive/supervise/srt_attempt.hpp"
#include "golive/rist/rist_sender.hpp"
#include "golive/whip/whip_session.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::direct"};
// Counted in characters, not bytes; a text of exactly 60 still stands alone as the reason.
constexpr std::size_t kShortFailure = 60;
constexpr auto kLongLive = std::chrono::milliseconds(30000);

using StateReceiver = async::WatchReceiver<StreamState>;

// A new generation counts as a change even if the stream is active again by the time this looks.
bool stream_changed(StateReceiver& state, std::uint64_t generation) {
  const StreamState s = state.get();
  return !s.active || s.generation != generation;
}

// Tests before it waits, so a change that came before the call isn't missed. It also ends when the
// state's sender is gone.
async::Task<void> wait_stream_change(StateReceiver& state, std::uint64_t generation) {
  for (;;) {
    if (stream_changed(state, generation)) co_return;
    auto changed = co_await state.changed();
    if (!changed) co_return;
  }
}

bool refusal(LinkErrorKind kind) { return kind == LinkErrorKind::Invalid || kind == LinkErrorKind::Refused; }

}  // namespace

// "An SRT mode is caller, listener or rendezvous." fits and is the whole reason. A longer text
// becomes the detail, under a general reason chosen by the error's kind.
std::pair<std::string, std::optional<std::string>> direct_failure_text(const LinkError& error) {
  std::string text = format_link_error(error);
  if (base::count_chars(text) <= kShortFailure) return {std::move(text), std::nullopt};
  std::string reason = refusal(error.kind) ? "The server refused the stream." : "Couldn't send to the server.";
  return {std::move(reason), std::move(text)};
}

async::Task<DirectOutcome> run_direct_attempt(const DirectDestination& d, MediaHub& hub, StatusWriter& status,
                                              std::uint64_t generation) {
  switch (d.kind) {
    case DirectKind::Srt: {
      auto run = run_srt_attempt(d, hub, status, generation);
      co_return co_await std::move(run);
    }
    case DirectKind::Rist: {
      auto run = run_rist_attempt(d, hub, status, generation);
      co_return co_await std::move(run);
    }
    case DirectKind::Whip: {
      auto run = whip_session(d, hub, status, generation);
      co_return co_await std::move(run);
    }
  }
  // Reached when no case matches. Invalid makes it a refusal, so a non-zero attempt limit is cut
  // to at most three.
  co_return LinkError{LinkErrorKind::Invalid, "The destination's kind is unknown."};
}

// The destination, hub and status are held by value in this coroutine's frame, because the
// attempts work on references to them.
async::Task<void> direct_supervisor(DirectDestination d, std::shared_ptr<MediaHub> hub, StatusWriter status,
                                    StopReceiver stop) {
  StateReceiver state = hub->stream_state();
  status.send(DestinationStatus{.via = std::nullopt, .state = destination_state::Waiting{}, .since_ms = unix_ms_now()});
  std::uint64_t last_generation = 0;
  for (;;) {
    // Waiting for a stream newer than the last one served.
    std::uint64_t generation = 0;
    bool end = false;
    for (;;) {
      const StreamState s = state.get();
      // After a give-up or a normal end the same stream may still be active; the comparison keeps
      // it from being served twice.
      if (s.active && s.generation > last_generation) {
        generation = s.generation;
        break;
      }
      auto race = async::first_of(wait_for_stop(stop), state.changed());
      auto got = co_await std::move(race);
      // A failed change means the hub's state has no sender left, so no stream can come and the
      // task ends too.
      if (got.index() == 0 || !std::get<1>(got)) {
        end = true;
        break;
      }
    }
    if (end) break;

    std::uint32_t attempts = 0;
    for (;;) {
      update_destination_status(status, destination_state::Connecting{});
      auto run = run_direct_attempt(d, *hub, status, generation);
      auto race = async::first_of(wait_for_stop(stop), std::move(run));
      auto got = co_await std::move(race);
      if (got.index() == 0) {
        end = true;
        break;
      }
      auto& outcome = std::get<1>(got);
      if (std::holds_alternative<DirectEnded>(outcome)) break;
      const LinkError error = std::get<LinkError>(std::move(outcome));
      // An error that comes with the end or replacement of the stream isn't counted or shown as a
      // failure.
      if (stream_changed(state, generation)) break;

      // Must be read before the updates below replace the state and its `since_ms`. An attempt
      // that was live for 30,000 ms or more starts the count again at 1, so its retry wait is
      // short again.
      const DestinationStatus now = status.get();
      const bool long_live = std::holds_alternative<destination_state::Live>(now.state) &&
                             unix_ms_now() - std::min(now.since_ms, unix_ms_now()) >
                                 static_cast<std::uint64_t>(kLongLive.count() - 1);
      attempts = long_live ? 1 : (attempts == UINT32_MAX ? attempts : attempts + 1);
      const bool refused = refusal(error.kind);
      const std::string text = format_link_error(error);
      // No limit gives up at the first failure, and 0 never does. Otherwise the limit holds, cut
      // to 3 for refusals: with 6, a refusal gives up at the third attempt, another error at the
      // sixth.
      bool give_up = !d.max_attempts.has_value();
      if (!give_up && *d.max_attempts != 0) {
        const std::uint32_t limit = refused ? std::min(*d.max_attempts, 3U) : *d.max_attempts;
        give_up = attempts >= limit;
      }
      if (give_up) {
        auto [reason, detail] = direct_failure_text(error);
        base::log_warn(kTarget, "direct destination failed, giving up for this stream dest={} attempts={} refused={} error={}",
                       d.id, attempts, refused, text);
        update_destination_status(status, destination_state::Failed{std::move(reason), std::move(detail), attempts, refused});
        // Failed stays on show until the stream changes or the task is stopped.
        auto wait = async::first_of(wait_for_stop(stop), wait_stream_change(state, generation));
        auto woke = co_await std::move(wait);
        end = woke.index() == 0;
        break;
      }
      const auto delay = retry_delay(attempts, RetryPolicy{d.first_retry, d.max_retry});
      const auto delay_ms = std::chrono::duration_cast<std::chrono::milliseconds>(delay);
      base::log_info(kTarget, "direct destination failed, retrying dest={} attempt={} error={}", d.id, attempts, text);
      update_destination_status(status, destination_state::Reconnecting{text, static_cast<std::uint64_t>(delay_ms.count()),
                                                                         attempts});
      // Two nested races: the outer index 0 is the stop, the inner index 0 a changed stream. If
      // the sleep wins, the loop tries again.
      auto later = async::first_of(wait_stream_change(state, generation), async::sleep_for(delay_ms));
      auto wait = async::first_of(wait_for_stop(stop), std::move(later));
      auto woke = co_await std::move(wait);
      if (woke.index() == 0) {
        end = true;
        break;
      }
      if (std::get<1>(woke).index() == 0) break;  // the stream changed
    }
    if (end) break;
    last_generation = generation;
    update_destination_status(status, destination_state::Waiting{});
  }
  update_destination_status(status, destination_state::Stopped{});
}

}  // namespace corvalith::golive
