/*
 * Keeps FFmpeg running on one network address until the job is stopped, and hands its raw pictures
 * and sound to the job's target. Each pass of the worker starts one process and reads pictures
 * itself, while sound, error output and the watchdog get a thread each and meet in one RunRecords.
 * When the picture pipe ends, the process is ended and the threads joined; only then may the error
 * tail be read. Tail and records decide whether the next pass asks for other outputs, drops
 * hardware decoding or waits longer.
 */
#include "studio/services/net_media_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "studio/services/net_media_args.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::size_t kFrameBytes = std::size_t{kNetMediaWidth} * kNetMediaHeight * 4;
constexpr std::size_t kTailBytes = 8192;
// The stop flag doesn't wake the watchdog's condition variable, so this caps each sleep and with
// it the time until a stop is noticed.
constexpr auto kWatchdogLook = std::chrono::milliseconds(200);
constexpr std::int64_t kSteadyPlayNs = 10'000'000'000;
// 1,024 stereo frames of f32le at 48 kHz.
constexpr std::size_t kSoundBlockBytes = 8192;
constexpr std::uint32_t kSoundRate = 48'000;
constexpr std::int64_t kSoundBlockNs = 21'333'333;
// FFmpeg writes the sound on its descriptor 3, a pipe only this process holds the
// other end of.
constexpr std::string_view kSoundTarget = "pipe:3";

// The engine's media clock, so sound start times line up with the mixer's.
std::int64_t now_ns() { return static_cast<std::int64_t>(ziroraraz::monotonic_now_ns()); }

// One FFmpeg run: the process behind its own lock, so the watchdog, the stop and
// the worker may each end it.
struct Run {
  // end() holds this while it waits for the exit, so a kill() from the watchdog in that time
  // blocks until the process is gone.
  std::mutex lock;
  ziroraraz::ChildProcess process;
  void end() {
    std::lock_guard guard(lock);
    process.kill();
    (void)process.wait();
  }
  void kill() {
    std::lock_guard guard(lock);
    process.kill();
  }
};

struct RunRecords {
  std::atomic<bool> done{false};
  // Set as the run starts, so the time spent connecting counts against the watchdog's limit too.
  std::atomic<std::int64_t> last_data{now_ns()};
  std::atomic<std::int64_t> first_data{0};
  std::atomic<bool> data{false};
  std::atomic<bool> timed_out{false};
  std::mutex lock;
  std::condition_variable wake;

  void saw_data() {
    const auto t = now_ns();
    last_data.store(t);
    std::int64_t zero = 0;
    // Pictures and sound report here from two threads; the exchange succeeds only while the value
    // is still 0, so the first time stored stays.
    first_data.compare_exchange_strong(zero, t);
    data.store(true);
  }
};

// Reads to the end of the pipe, so a full one doesn't hold FFmpeg up, and keeps the last 8,192
// bytes: with 8,000 held and 4,096 read, 3,904 go from the front. The cut may split a character,
// hence the UTF-8 repair.
std::string read_stderr_tail(ziroraraz::UniqueFd err) {
  std::deque<char> tail;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    const long n = ziroraraz::read_some(err.get(), chunk);
    if (n <= 0) break;
    tail.insert(tail.end(), chunk.begin(), chunk.begin() + n);
    if (tail.size() > kTailBytes) tail.erase(tail.begin(), tail.begin() + static_cast<long>(tail.size() - kTailBytes));
  }
  return base::to_valid_utf8(std::string(tail.begin(), tail.end()));
}

void net_media_watchdog(RunRecords& records, const std::atomic<bool>& stop, Run& run, std::chrono::nanoseconds limit) {
  std::unique_lock guard(records.lock);
  while (!records.done.load() && !stop.load()) {
    const auto elapsed = std::chrono::nanoseconds(std::max<std::int64_t>(0, now_ns() - records.last_data.load()));
    if (elapsed < limit) {
      // Rounded up, since a rest below one millisecond would otherwise become a wait of 0 and the
      // loop would spin.
      const auto rest = std::chrono::ceil<std::chrono::milliseconds>(limit - elapsed);
      records.wake.wait_for(guard, std::min<std::chrono::milliseconds>(rest, kWatchdogLook));
      continue;
    }
    records.timed_out.store(true);
    base::log_warn(kTarget, "a network media source timed out waiting for data: reconnecting timeout_ms={}",
                   std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
    run.kill();
    return;
  }
}

// Holds the worker until the stop flag is seen or a whole picture can't be read; a partial one at
// the end is dropped. The flag is looked at only between pictures, so a blocked read needs the
// process killed.
void read_pictures(ziroraraz::UniqueFd out, RunRecords& records, const NetMediaJob& job) {
  std::vector<std::uint8_t> buffer(kFrameBytes);
  while (!job.stop->load()) {
    if (!ziroraraz::read_exact(out.get(), buffer)) return;
    records.saw_data();
    if (auto input = job.target->input()) {
      // Publishes a copy, so the buffer can be filled again while the engine still holds the
      // picture.
      input->publish(ziroraraz::RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(buffer), kNetMediaWidth,
                                            kNetMediaHeight});
    }
  }
}

// Blocks of sound until the pipe ends (FFmpeg done or killed) or the run is over;
// each block ends now on the media clock.
void net_media_sound_reader(ziroraraz::UniqueFd sound, RunRecords& records, const NetMediaJob& job) {
  std::vector<std::uint8_t> buffer(kSoundBlockBytes);
  while (!records.done.load()) {
    if (!ziroraraz::read_exact(sound.get(), buffer)) return;
    records.saw_data();
    std::vector<float> stereo(kSoundBlockBytes / sizeof(float));
    std::memcpy(stereo.data(), buffer.data(), kSoundBlockBytes);
    const auto now = now_ns();
    if (auto input = job.target->input()) {
      // The block's start is its arrival less its length: read at 1,000,000,000 ns, it starts at
      // 978,666,667.
      input->push_input_sound(std::move(stereo), kSoundRate,
                              static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - kSoundBlockNs)));
    }
  }
}

void backoff_wait(const NetMediaJob& job, std::chrono::seconds delay) {
  const auto deadline = Clock::now() + delay;
  std::unique_lock guard(job.wake->lock);
  while (!job.stop->load() && Clock::now() < deadline) {
    job.wake->wake.wait_until(guard, deadline);
  }
}

// FFmpeg's word that output `n` got no stream: "[out#n/..." (FFmpeg 6.1 and later) or
// "Output file #n " (earlier), and "does not contain any stream" anywhere in the tail.
bool output_empty(std::string_view tail, int n) {
  if (tail.find("does not contain any stream") == std::string_view::npos) return false;
  // The character after the number is part of the match, so that 1 isn't found in "Output file #10
  // ".
  const auto number = std::to_string(n);
  return tail.find("[out#" + number + "/") != std::string_view::npos ||
         tail.find("Output file #" + number + " ") != std::string_view::npos;
}

}  // namespace

std::string to_text(const NetMediaParts& parts) {
  return fmt::format("Parts {{ picture: {}, sound: {} }}", parts.picture, parts.sound);
}

// Output numbers depend on what was asked: the picture is 0 and the sound 1, but in a sound-only
// run the sound is 0. An output reported empty is dropped; if that leaves neither, the result is
// both again.
NetMediaParts next_net_media_parts(const NetMediaParts& now, std::string_view error_tail) {
  NetMediaParts next = now;
  if (now.picture) {
    next.picture = !output_empty(error_tail, 0);
    if (output_empty(error_tail, 1)) return next.picture ? NetMediaParts{true, false} : NetMediaParts{};
  } else {
    if (output_empty(error_tail, 0)) return NetMediaParts{};
    next.picture = false;
  }
  next.sound = now.sound;
  if (!next.picture && !next.sound) return NetMediaParts{};
  return next;
}

std::uint32_t net_media_backoff_s(std::uint32_t reconnect_delay_s, std::uint32_t failures) {
  const std::uint32_t s = std::clamp<std::uint32_t>(failures == 0 ? 0 : failures - 1, 0, 5);
  // Failures 0 and 1 give the plain delay, then it doubles up to 32 times, with 60 s as the limit:
  // for a delay of 5, failure 4 gives 5 << 3 = 40 and failure 5 gives 80, cut to 60. The 64-bit
  // product keeps large delays from overflowing.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(60, std::uint64_t{reconnect_delay_s} << s));
}

bool names_decoder_failure(std::string_view error_tail) {
  const auto lower = base::ascii_lower(error_tail);
  static constexpr std::array<std::string_view, 17> kSigns = {"hwaccel",
                                                              "hardware",
                                                              "videotoolbox",
                                                              "vaapi",
                                                              "vdpau",
                                                              "cuda",
                                                              "nvdec",
                                                              "cuvid",
                                                              "dxva",
                                                              "d3d11",
                                                              "qsv",
                                                              "failed setup for format",
                                                              "no device available for decoder",
                                                              "error while decoding",
                                                              "could not open codec",
                                                              "failed to open codec",
                                                              "decoder"};
  // The text is lowered first, so each sign must be lower case. "decoder" alone matches, so a mere
  // mention counts; the worker acts on it only after a run with no data and no timeout.
  return std::ranges::any_of(kSigns, [&](std::string_view s) { return lower.find(s) != std::string::npos; });
}

void run_net_media_source(NetMediaJob job) {
  const auto hw_setting = job.settings.is_object() ? job.settings.find("hw_decode") : job.settings.end();
  // On unless the setting is a boolean false; a missing value or one of another type leaves it on.
  bool hw = !(hw_setting != job.settings.end() && hw_setting->is_boolean() && !hw_setting->get<bool>());
  std::uint32_t failures = 0;
  const std::chrono::nanoseconds limit = std::chrono::seconds(job.network_timeout_s);
  NetMediaParts parts;
  while (!job.stop->load()) {
    auto args = build_net_media_args(job.settings, parts.sound ? kSoundTarget : "", parts.picture, parts.sound, hw,
                                     std::chrono::duration_cast<std::chrono::microseconds>(limit));
    if (!args) return;
    ziroraraz::ChildSpec spec{job.ffmpeg, std::move(*args), ziroraraz::ChildStream::Null, ziroraraz::ChildStream::Pipe,
                              ziroraraz::ChildStream::Pipe};
    spec.extra_out = parts.sound;
    auto started = ziroraraz::ChildProcess::start(spec);
    if (!started) {
      base::log_warn(kTarget, "FFmpeg couldn't start for a network media source");
      return;
    }
    // Shared with the child slot's callback, which a stop may still be running after the slot has
    // been cleared here.
    auto run = std::make_shared<Run>();
    auto out = started->take_stdout();
    auto err = started->take_stderr();
    auto sound = started->take_extra_out();
    run->process = std::move(*started);
    std::string tail;
    std::thread err_reader([&tail, fd = std::move(err)]() mutable { tail = read_stderr_tail(std::move(fd)); });
    {
      std::lock_guard guard(job.child->lock);
      // Checking and registering under one lock means a stop either finds end_child or is seen
      // here; otherwise a stop between the two would leave the new FFmpeg running. end() comes
      // before the join, as the error pipe closes only with the process.
      if (job.child->stopped || job.stop->load()) {
        run->end();
        err_reader.join();
        return;
      }
      job.child->end_child = [run] { run->end(); };
    }
    RunRecords records;
    std::thread watchdog([&] { net_media_watchdog(records, *job.stop, *run, limit); });
    std::thread sound_reader;
    if (sound) {
      sound_reader =
          std::thread([&, fd = std::move(sound)]() mutable { net_media_sound_reader(std::move(fd), records, job); });
    }
    read_pictures(std::move(out), records, job);

    records.done.store(true);
    {
      // The watchdog holds this lock from its check of done to its wait, so taking it here keeps
      // the wake from falling between the two.
      std::lock_guard guard(records.lock);
      records.wake.notify_all();
    }
    {
      std::lock_guard guard(job.child->lock);
      job.child->end_child = nullptr;
    }
    // Must come before the joins: the readers may be blocked on pipes that close only when FFmpeg
    // is gone. The threads hold references to records and tail, so they must be joined before this
    // pass ends.
    run->end();
    watchdog.join();
    if (sound_reader.joinable()) sound_reader.join();
    err_reader.join();
    if (job.stop->load()) return;

    // A changed request is tried at once, without the wait and without touching the failure count.
    if (const auto next = next_net_media_parts(parts, tail); next != parts) {
      parts = next;
      base::log_info(kTarget, "a network media source: asking FFmpeg only for what the stream has next={}",
                     to_text(parts));
      continue;
    }

    if (hw && !records.data.load() && !records.timed_out.load() && names_decoder_failure(tail)) {
      hw = false;
      if (parts.picture) {
        base::log_info(kTarget, "a network media source: the decoder failed, hardware decoding is off for it");
      }
    }
    // Measured from first to last data, not from the start: data from second 2 to second 11 is 9
    // s, so that run still counts as a failure.
    const bool steady = records.data.load() && records.first_data.load() != 0 &&
                        records.last_data.load() - records.first_data.load() >= kSteadyPlayNs;
    // Held at the top value, as wrapping to 0 would bring the short wait back.
    failures = steady ? 0 : (failures == UINT32_MAX ? failures : failures + 1);
    backoff_wait(job, std::chrono::seconds(net_media_backoff_s(job.reconnect_delay_s, failures)));
  }
}

}  // namespace corvalith::studio
