/*
 * Drives one destination as a single coroutine around the Supervisor class. Its outer loop waits
 * for a stream generation newer than the last and serves it. The inner loop runs an attempt, sorts
 * a failure into network trouble or a counted attempt, picks server and link for the next try,
 * then waits or gives up. The waits race the stop flag and the hub's stream state, so a stop or a
 * new stream cuts a delay short. Counters and choices are members that are reset for each stream.
 */
#include "golive/push/destination_supervisor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "golive/push/platform_refusal.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::push"};

using StateReceiver = async::WatchReceiver<StreamState>;
using Clock = std::chrono::steady_clock;

// Why a wait ended: Stop ends the task, StreamChanged ends the work on this stream, and Elapsed
// lets the next attempt go ahead.
enum class Wake : std::uint8_t { Stop, StreamChanged, Elapsed };

// The generation is compared as well, because one stream may end and another begin between two
// looks, with `active` true both times.
bool stream_changed(StateReceiver& state, std::uint64_t generation) {
  const StreamState s = state.get();
  return !s.active || s.generation != generation;
}

// Ends when the hub's stream ended or was replaced, or the hub went away.
async::Task<void> wait_stream_change(StateReceiver& state, std::uint64_t generation) {
  for (;;) {
    // Looks before waiting, so a change that came before this call ends the wait at once instead
    // of being missed.
    if (stream_changed(state, generation)) co_return;
    auto changed = co_await state.changed();
    if (!changed) co_return;
  }
}

// Stop, stream change, or (with a delay) the delay elapsed, whichever first.
async::Task<Wake> wait_for(StopReceiver& stop, StateReceiver& state, std::uint64_t generation,
                           std::optional<Clock::duration> delay) {
  if (!delay) {
    auto race = async::first_of(wait_for_stop(stop), wait_stream_change(state, generation));
    auto got = co_await std::move(race);
    co_return got.index() == 0 ? Wake::Stop : Wake::StreamChanged;
  }
  // This race is one entrant of the outer one, so an outer index of 1 holds a second index that
  // tells a stream change from the delay.
  auto later = async::first_of(wait_stream_change(state, generation), async::sleep_for(*delay));
  auto race = async::first_of(wait_for_stop(stop), std::move(later));
  auto got = co_await std::move(race);
  if (got.index() == 0) co_return Wake::Stop;
  co_return std::get<1>(got).index() == 0 ? Wake::StreamChanged : Wake::Elapsed;
}

// The next stream's generation, or none when the task must end.
async::Task<std::optional<std::uint64_t>> wait_for_stream(StopReceiver& stop, StateReceiver& state,
                                                          std::uint64_t last_generation) {
  for (;;) {
    const StreamState s = state.get();
    // Strictly newer, so a stream already served isn't taken up again while the hub still reports
    // it active.
    if (s.active && s.generation > last_generation) co_return s.generation;
    auto race = async::first_of(wait_for_stop(stop), state.changed());
    auto got = co_await std::move(race);
    // A closed state channel ends the task as a stop does, since no further stream could be
    // announced on it.
    if (got.index() == 0 || !std::get<1>(got)) co_return std::nullopt;
  }
}

bool is_reconnecting(const StatusWriter& status) {
  return std::holds_alternative<destination_state::Reconnecting>(status.get().state);
}

bool takes_link_check(PushErrorKind kind) {
  // Kinds after which another network link is tried. The rest, refusals among them, keep the
  // current link.
  switch (kind) {
    case PushErrorKind::Unreachable:
    case PushErrorKind::Timeout:
    case PushErrorKind::Closed:
    case PushErrorKind::Stalled:
    case PushErrorKind::Broke:
    case PushErrorKind::ClosedAtStart:
    case PushErrorKind::NetworkDown:
      return true;
    default:
      return false;
  }
}

bool is_refusal(PushErrorKind kind) { return kind == PushErrorKind::KeyRefused || kind == PushErrorKind::Refused; }

// Holds at the maximum; wrapping to 0 would make a long series of failures look like none.
std::uint32_t saturating_increment(std::uint32_t n) { return n == UINT32_MAX ? n : n + 1; }

// The link after the current one, found on the blocking pool; none when there
// is no further link or the job failed.
async::Task<std::optional<NetworkLink>> next_route(std::optional<NetworkLink> via) {
  std::optional<std::string> current;
  if (via) current = via->name;
  // Captures its own copy of the name, because the job runs on another thread and must not reach
  // into this coroutine's data.
  auto job = [current] {
    const auto links = list_network_links();
    const auto primary = probe_primary_address();
    return next_link(current, links, primary);
  };
  auto run = async::spawn_blocking(std::move(job));
  auto found = co_await std::move(run);
  if (!found) co_return std::nullopt;
  co_return std::move(*found);
}

double uniform_unit() {
  // One generator per thread, so supervisors on different threads share no state and need no lock.
  thread_local std::minstd_rand generator{std::random_device{}()};
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // Rounding can make the distribution return 1.0 itself. The loop then draws again, because
  // long_wait_after takes r below 1.
  double x = uniform(generator);
  while (x >= 1.0) x = uniform(generator);
  return x;
}

// Holds the state of one destination for the life of its task. Each step is awaited before the
// next one starts, so the counters have no lock.
class Supervisor {
 public:
  // state_ is read through hub_, as the parameter has been moved from by then. This relies on hub_
  // being declared before state_, since members are set up in order of declaration.
  Supervisor(PushDestination d, std::shared_ptr<MediaHub> hub, StatusWriter status, StopReceiver stop,
             std::optional<async::WatchReceiver<bool>> multistream, std::optional<HubSubscription> head_start)
      : d_(std::move(d)),
        hub_(std::move(hub)),
        status_(std::move(status)),
        stop_(std::move(stop)),
        multistream_(std::move(multistream)),
        state_(hub_->stream_state()),
        head_start_(std::move(head_start)) {}

  async::Task<void> run() {
    status_.send(
        DestinationStatus{.via = std::nullopt, .state = destination_state::Waiting{}, .since_ms = unix_ms_now()});
    // A stream has to carry a generation of at least 1 to be served.
    std::uint64_t last_generation = 0;
    for (;;) {
      auto wait = wait_for_stream(stop_, state_, last_generation);
      const auto next = co_await std::move(wait);
      if (!next) break;
      generation_ = *next;
      auto serve = serve_stream();
      const bool go_on = co_await std::move(serve);
      if (!go_on) break;
      last_generation = generation_;
      update_destination_status(status_, destination_state::Waiting{});
      status_.modify([](DestinationStatus& s) { s.via.reset(); });
    }
    update_destination_status(status_, destination_state::Stopped{});
  }

 private:
  // live_since is empty if the attempt never went live, which is how serve_stream tells a broken
  // run from a failed start.
  struct Attempted {
    AttemptEnd end;
    std::optional<Clock::time_point> live_since;
    SentStreamFacts facts;
  };

  // Chosen anew on each call, so flipping on_backup_ is all that a switch of server takes.
  const RtmpTarget& target() const { return on_backup_ && d_.backup ? *d_.backup : d_.main; }

  async::Task<Attempted> attempt() {
    Attempted out{attempt_end::StreamEnded{}, std::nullopt, {}};
    // live_since and facts are handed over for the attempt to fill in, so `out` must stay in place
    // until it ends. The exchange empties head_start_, which leaves later attempts and later
    // streams without it.
    auto run = run_push_attempt(PushAttempt{target(), d_.stream_key, via_, stop_, d_.extra_video_tracks,
                                            d_.extra_audio_tracks, *hub_, status_, generation_, out.live_since,
                                            out.facts, std::exchange(head_start_, std::nullopt)});
    out.end = co_await std::move(run);
    co_return out;
  }

  bool multistream() {
    if (!multistream_) return false;
    return multistream_->get();
  }

  // One stream: false when the task must end, true to wait for the next.
  async::Task<bool> serve_stream() {
    // Failures of an earlier stream must not count against this one: it starts on the main server,
    // with no chosen link and the full number of attempts.
    attempts_ = 0;
    net_down_count_ = 0;
    down_since_.reset();
    has_worked_ = false;
    on_backup_ = false;
    via_.reset();
    switch_count_ = 0;
    // Judged by the main server's entry, also while the backup is in use.
    const bool kick = is_kick_ingest(ServerEntry{d_.id, d_.main});
    for (;;) {
      // A Reconnecting status is left up during the next attempt, so its reason and count don't
      // vanish at each try.
      if (!is_reconnecting(status_)) update_destination_status(status_, destination_state::Connecting{});
      auto run = attempt();
      Attempted tried = co_await std::move(run);
      if (std::holds_alternative<attempt_end::Stopped>(tried.end)) co_return false;
      if (std::holds_alternative<attempt_end::StreamEnded>(tried.end)) co_return true;
      // The error may come from the stream ending. In that case it is neither counted nor shown as
      // a failure.
      if (stream_changed(state_, generation_)) co_return true;
      PushError error = std::get<PushError>(std::move(tried.end));
      complete_facts_from_hub(tried.facts, hub_stream_report(*hub_).stats);

      const auto now = Clock::now();
      const bool went_live = tried.live_since.has_value();
      // Three outcomes are told apart from here on: never live, a short run below 30 s, and a long
      // run from 30 s up.
      const bool long_run = went_live && now - *tried.live_since >= kLongLiveRun;
      const bool short_run = went_live && !long_run;
      // A short run on Kick is handled as a refusal further down, so it doesn't prove that the
      // destination works.
      if (long_run || (short_run && !kick)) has_worked_ = true;
      // Until a run has worked on this stream, a close at the start is read as a refused key.
      // Afterwards it stays an ordinary failure with the full attempt limit.
      if (error.kind == PushErrorKind::ClosedAtStart && !has_worked_) error.kind = PushErrorKind::KeyRefused;

      bool switched = false;
      if (long_run) {
        attempts_ = 0;
        if (d_.backup && on_backup_) {
          on_backup_ = false;
          switched = true;
        }
        switch_count_ = 0;
      } else if (d_.backup && !went_live && !is_refusal(error.kind)) {
        // The third failed start in a row flips the server. Short runs and refusals reset the
        // count in the branch below, and a flip starts it again, so three more failed starts flip
        // back.
        if (++switch_count_ >= 3) {
          on_backup_ = !on_backup_;
          switch_count_ = 0;
          switched = true;
        }
      } else {
        switch_count_ = 0;
      }

      // Unreachable and Timeout are taken for network trouble once a run has worked on this
      // stream. Before that they may come from a wrong address, so they count as attempts.
      const bool net_down =
          error.kind == PushErrorKind::NetworkDown ||
          (has_worked_ && (error.kind == PushErrorKind::Unreachable || error.kind == PushErrorKind::Timeout));
      if (net_down) {
        net_down_count_ = saturating_increment(net_down_count_);
        // Kept from the first failure of the series, as the ten-minute limit is measured from it.
        if (!down_since_) down_since_ = now;
      } else {
        attempts_ = saturating_increment(attempts_);
        net_down_count_ = 0;
        // An ordinary failure that never went live leaves down_since_ alone, so it doesn't restart
        // the ten minutes.
        if (went_live) down_since_.reset();
      }
      const bool kick_short = short_run && kick;
      const bool refused = is_refusal(error.kind) || kick_short;
      const bool give_up_now = !d_.max_attempts.has_value();
      // Without max_attempts this 1 is never compared, because give_up_now has already decided.
      std::uint32_t limit = 1;
      if (d_.max_attempts) {
        const std::uint32_t n = *d_.max_attempts;
        // 0 stays 0 and means no limit, also for refusals. With n = 10 a refused key gives up
        // after 3 failures and short Kick runs after 6; with n = 2 both give up after 2.
        limit = n == 0 ? 0 : is_refusal(error.kind) ? std::min(n, 3U) : kick_short ? std::min(n, 6U) : n;
      }

      // Read after the switch above, so the link check concerns the server that is tried next.
      const RtmpTarget& next = target();
      // A short run got through on the current link, so that link is kept. A target with its own
      // bind isn't moved either.
      if (takes_link_check(error.kind) && !short_run && is_public_host(next) && !next.bind) {
        auto check = next_route(via_);
        via_ = co_await std::move(check);
      }

      bool give_up = give_up_now;
      std::chrono::nanoseconds delay{0};
      std::uint32_t shown = 0;
      const RetryPolicy policy{d_.first_retry, d_.max_retry};
      if (!give_up && net_down) {
        // Network trouble is limited by time and not by count: even with a limit of 3 it is
        // retried until 600 s have passed.
        if (limit != 0 && down_since_ && now - *down_since_ >= kNetworkDownLimit) {
          give_up = true;
        } else {
          // max_retry may be 30 s, but here the wait stops growing at 8 s, so the stream is back
          // soon after the network is.
          delay = std::min<std::chrono::nanoseconds>(retry_delay(net_down_count_, policy), kLongestNetworkRetry);
          shown = net_down_count_;
        }
      } else if (!give_up) {
        // Reaching the limit is enough: with a limit of 3, the third failure gives up without
        // another wait.
        if (limit != 0 && attempts_ >= limit) {
          give_up = true;
        } else {
          delay = retry_delay(attempts_, policy);
          shown = attempts_;
        }
      }

      if (give_up) {
        auto given = give_up_stream(error, kick_short, refused, give_up_now, tried.facts);
        const auto after = co_await std::move(given);
        if (after == Wake::Stop) co_return false;
        if (after == Wake::StreamChanged) co_return true;
        continue;  // a quiet attempt went live and failed again: attempt at once
      }

      const std::string text = describe_push_failure(error);
      std::string reason;
      // The first two cases can't meet: a switch follows a long run or a failed start, while
      // kick_short needs a short run.
      if (switched) {
        reason = fmt::format("{} Trying {}.", text, on_backup_ ? "its backup server" : "its main server again");
      } else if (kick_short) {
        reason = describe_kick_refusal(tried.facts, multistream(), error);
      } else {
        reason = text;
      }
      base::log_info(kTarget, "golive: destination failed, retrying dest={} attempt={} error={} via={} on_backup={}",
                     d_.id, shown, text, via_ ? via_->name : "none", on_backup_);
      // Cut to whole milliseconds once, so the wait below lasts as long as the status says.
      const auto delay_ms =
          static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
      update_destination_status(status_, destination_state::Reconnecting{reason, delay_ms, shown});
      auto wait = wait_for(stop_, state_, generation_, std::chrono::milliseconds(delay_ms));
      const Wake woke = co_await std::move(wait);
      if (woke == Wake::Stop) co_return false;
      if (woke == Wake::StreamChanged) co_return true;
    }
  }

  // Shows the failure; without refusal and with a limit, quiet attempts follow
  // after long waits. Elapsed: a quiet attempt went live, so retrying resumes.
  async::Task<Wake> give_up_stream(const PushError& error, bool kick_short, bool refused, bool give_up_now,
                                   const SentStreamFacts& facts) {
    const RefusalText text =
        describe_platform_refusal(ServerEntry{d_.id, d_.main}, error, kick_short, facts, multistream());
    // Network trouble after a working run can leave attempts_ at 0, so the larger of the two
    // counters is shown.
    const std::uint32_t shown = std::max(attempts_, net_down_count_);
    base::log_warn(kTarget,
                   "golive: destination failed, giving up for this stream dest={} attempts={} refused={} "
                   "on_backup={} error={}",
                   d_.id, shown, refused, on_backup_, describe_push_failure(error));
    update_destination_status(status_, destination_state::Failed{text.headline, text.detail, shown, refused});
    // No delay is passed, so this wait can't end as Elapsed: the destination rests until a stop or
    // another stream.
    if (refused || give_up_now) {
      auto wait = wait_for(stop_, state_, generation_, std::nullopt);
      co_return co_await std::move(wait);
    }
    // Every give-up starts again at the shortest wait. The loop has no limit of its own, so quiet
    // attempts go on for as long as the stream does.
    for (std::uint64_t long_waits = 0;; ++long_waits) {
      auto wait = wait_for(stop_, state_, generation_, long_wait_after(long_waits, uniform_unit()));
      const Wake woke = co_await std::move(wait);
      if (woke != Wake::Elapsed) co_return woke;
      // The error of a failed quiet attempt is dropped, so this loop neither logs it nor replaces
      // the reason given above.
      auto run = attempt();
      Attempted tried = co_await std::move(run);
      if (std::holds_alternative<attempt_end::Stopped>(tried.end)) co_return Wake::Stop;
      if (std::holds_alternative<attempt_end::StreamEnded>(tried.end)) co_return Wake::StreamChanged;
      if (stream_changed(state_, generation_)) co_return Wake::StreamChanged;
      if (tried.live_since) {
        // Gives serve_stream the full limit again. With the old counts, the next failure would
        // reach the limit and give up at once.
        attempts_ = 0;
        net_down_count_ = 0;
        down_since_.reset();
        co_return Wake::Elapsed;
      }
    }
  }

  PushDestination d_;
  std::shared_ptr<MediaHub> hub_;
  StatusWriter status_;
  StopReceiver stop_;
  std::optional<async::WatchReceiver<bool>> multistream_;
  StateReceiver state_;
  // The stream being served; a different number in the hub's state ends the work on it.
  std::uint64_t generation_ = 0;
  // Failures held against the limit. Network trouble goes to net_down_count_ instead, so an outage
  // doesn't use up attempts.
  std::uint32_t attempts_ = 0;
  std::uint32_t net_down_count_ = 0;
  std::optional<Clock::time_point> down_since_;
  bool has_worked_ = false;
  bool on_backup_ = false;
  // Failed starts in a row, at most 2 between attempts, as the third flips the server and sets it
  // to 0.
  std::uint32_t switch_count_ = 0;
  std::optional<NetworkLink> via_;
  std::optional<HubSubscription> head_start_;  // the first attempt's only
};

}  // namespace

std::chrono::nanoseconds long_wait_after(std::uint64_t count, double r) {
  const std::chrono::seconds base = count == 0   ? std::chrono::seconds(60)
                                    : count == 1 ? std::chrono::seconds(120)
                                                 : std::chrono::seconds(300);
  // Multiplying by a double gives seconds as a double, hence the cast. Count 0 gives 60 * 0.8 = 48
  // s for r = 0 and 60 s for r = 0.5.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(base * (0.8 + 0.4 * r));
}

async::Task<void> destination_supervisor(PushDestination destination, std::shared_ptr<MediaHub> hub,
                                         StatusWriter status, StopReceiver stop,
                                         std::optional<async::WatchReceiver<bool>> multistream,
                                         std::optional<HubSubscription> head_start) {
  // Lives in this coroutine's frame, which must outlast run(), since run() works on this object's
  // members.
  Supervisor supervisor(std::move(destination), std::move(hub), std::move(status), std::move(stop),
                        std::move(multistream), std::move(head_start));
  auto run = supervisor.run();
  co_await std::move(run);
}

}  // namespace corvalith::golive
