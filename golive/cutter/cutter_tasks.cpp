/*
 * Drains a child's error pipe while remembering its last useful line, and races a stop flag
 * against a wanted state. The reader splits what arrives into lines and hands them to
 * note_stderr_line, which writes the shared LastLine under its lock, so another task can read it
 * meanwhile. Both waiting loops test the current value before they wait for a change.
 */
#include "golive/cutter/cutter_tasks.hpp"

#include <unistd.h>

#include <array>
#include <random>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/async/first_of.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {

namespace asio = boost::asio;

namespace {

constexpr std::size_t kReadBuffer = 8192;

async::Task<void> until_true(async::WatchReceiver<bool>& stop) {
  for (;;) {
    if (stop.get()) co_return;
    auto change = stop.changed();
    const auto changed = co_await std::move(change);
    // A sender that is gone counts as a stop, so the waiter can't hang on it.
    if (!changed) co_return;
  }
}

async::Task<void> until_equal(async::WatchReceiver<std::uint8_t>& state, std::uint8_t wanted) {
  for (;;) {
    if (state.get() == wanted) co_return;
    auto change = state.changed();
    const auto changed = co_await std::move(change);
    if (!changed) {
      // Nobody will change it any more: wait for the stop alone.
      auto forever = async::sleep_for(std::chrono::hours(24 * 365));
      co_await std::move(forever);
    }
  }
}

}  // namespace

bool note_stderr_line(LastLine& slot, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!base::valid_utf8(line)) return false;
  // A blank line is accepted but leaves the slot alone, so the last real message survives it.
  if (base::trim(line).empty()) return true;
  const std::string_view kept = base::take_chars(line, kLastLineChars);
  std::lock_guard guard(slot.lock);
  slot.text.assign(kept);
  return true;
}

async::Task<void> cutter_stderr_task(int pipe_fd, std::shared_ptr<LastLine> slot) {
  const auto executor = co_await asio::this_coro::executor;
  asio::posix::stream_descriptor pipe(executor, pipe_fd);
  std::array<char, kReadBuffer> buffer{};
  // Holds the unfinished line between reads: after "ab\ncd" only "cd" stays for the next one.
  std::string pending;
  for (;;) {
    auto [ec, n] = co_await pipe.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    if (ec || n == 0) break;
    pending.append(buffer.data(), n);
    std::size_t at = 0;
    for (std::size_t nl; (nl = pending.find('\n', at)) != std::string::npos; at = nl + 1) {
      if (!note_stderr_line(*slot, std::string_view(pending).substr(at, nl - at))) co_return;
    }
    pending.erase(0, at);
  }
  // The pipe can end without a final newline; the rest still counts as a line.
  if (!pending.empty()) (void)note_stderr_line(*slot, pending);
}

async::Task<CutterWake> cutter_wait_stop_or_state(async::WatchReceiver<bool>& stop,
                                                  async::WatchReceiver<std::uint8_t>& state, std::uint8_t wanted) {
  // The order of the two waits is drawn at random, so neither has a fixed first place; index 0
  // means Stop in one branch and State in the other.
  thread_local std::minstd_rand coin{std::random_device{}()};
  if (coin() % 2 == 0) {
    auto race = async::first_of(until_true(stop), until_equal(state, wanted));
    auto got = co_await std::move(race);
    co_return got.index() == 0 ? CutterWake::Stop : CutterWake::State;
  }
  auto race = async::first_of(until_equal(state, wanted), until_true(stop));
  auto got = co_await std::move(race);
  co_return got.index() == 0 ? CutterWake::State : CutterWake::Stop;
}

}  // namespace corvalith::golive
