/*
 * Opens a sound capture on a thread of its own and returns it only once that thread has reported a
 * start. The thread's body gets a promise, reports through it an id, no id or an error text, and
 * after a success feeds captured blocks to the CaptureShared it was given. start_and_wait bounds
 * the wait for that report, and capture_sound_input picks the body for the target and moves the
 * running thread into a SoundCapture. Queue and stop flag are held by shared pointers, so a thread
 * detached after a late answer still has them.
 */
#include "ziroraraz/audio/devices/sound_capture.hpp"

#include <chrono>
#include <future>
#include <vector>

#include <unistd.h>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/audio/devices/process_loopback.hpp"
#include "ziroraraz/audio/devices/pulse_sound.hpp"
#include "ziroraraz/audio/devices/sound_stream_errors.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::sound_in"};
constexpr auto kExcludingAnswer = std::chrono::seconds(6);
constexpr auto kCaptureAnswer = std::chrono::seconds(8);
constexpr std::uint32_t kChannels = 2;

// A start report: the captured device's id (for a device capture) or the failure.
using StartReport = std::expected<std::optional<std::string>, std::string>;

void capture_from(PulseStream& stream, CaptureShared& shared, const std::atomic<bool>& stop) {
  std::vector<float> buf(static_cast<std::size_t>(kCapturePeriodFrames) * kChannels);
  const std::uint64_t period_ns = kCapturePeriodFrames * kNanosPerSecond / kCaptureRate;
  while (!stop.load()) {
    if (auto r = stream.read(buf); !r) {
      on_input_stream_error(shared, {SoundStreamTrouble::Lost, r.error()});
      return;
    }
    // Stamped with when its first frame was heard.
    const std::uint64_t now = monotonic_now_ns();
    // The block's first frame is one period (480 frames at 48,000 a second, 10 ms) older than its
    // end, so a latency of 5,000 us puts it 15 ms back. The times are unsigned: where the
    // subtraction would wrap, now is used as it is.
    const std::uint64_t behind = stream.latency_us() * 1'000 + period_ns;
    push_captured_sound(shared, CapturedSound{buf, kCaptureRate, kChannels, now > behind ? now - behind : now});
  }
}

// The thread of a device capture (or of the desktop's loopback fallback).
void run_device_sound_capture(std::promise<StartReport> report, SoundCaptureTarget target,
                              std::shared_ptr<CaptureShared> shared, std::shared_ptr<std::atomic<bool>> stop) {
  std::string source;
  std::string device_id;
  if (const auto* d = std::get_if<sound_target::Device>(&target)) {
    source = d->device_id;
    device_id = d->device_id;
  } else {
    auto sink = pulse_default_sink();
    if (!sink) {
      report.set_value(std::unexpected(sink.error()));
      return;
    }
    // The id reported is the sink's own, while the sound is read from its monitor source: sink "x"
    // is reported as "x" and recorded from "x.monitor".
    device_id = *sink;
    source = *sink + ".monitor";
  }
  auto stream = PulseStream::open(PulseStream::Direction::Record, source, kCaptureRate, kChannels, kCapturePeriodFrames);
  if (!stream) {
    report.set_value(std::unexpected(stream.error()));
    return;
  }
  report.set_value(std::optional<std::string>(device_id));
  capture_from(**stream, *shared, *stop);
}

// One app's sound through the sound server's per-stream monitor; leaving the
// program's own sound out is not offered there, so that answer is always a failure.
void run_process_sound_capture(std::promise<StartReport> report, LoopbackMode mode, std::uint32_t process_id,
                               std::shared_ptr<CaptureShared> shared, std::shared_ptr<std::atomic<bool>> stop) {
  auto client = activate_process_loopback(mode, process_id);
  if (!client) {
    report.set_value(std::unexpected(client.error()));
    return;
  }
  report.set_value(std::optional<std::string>());
  capture_process_loopback(**client, *shared, *stop);
}

// With a failed result the thread isn't joinable: it didn't start, was joined or was detached.
// With a good result it's running and the taker must keep it, as destroying a joinable std::thread
// ends the program.
struct Started {
  std::expected<std::optional<std::string>, std::string> result;
  std::thread thread;
};

// With join_on_failure a reported failure is returned only after the body has ended; without it
// the thread finishes alone. A missing answer detaches in both cases, since a join could block for
// as long as the device does.
template <typename Body>
Started start_and_wait(const char* name, std::chrono::seconds wait, const std::shared_ptr<std::atomic<bool>>& stop,
                       bool join_on_failure, Body body) {
  std::promise<StartReport> promise;
  std::future<StartReport> answer = promise.get_future();
  Started out;
  try {
    out.thread = std::thread([name, p = std::move(promise), body = std::move(body)]() mutable {
      async::name_current_thread(name);
      body(std::move(p));
    });
  } catch (const std::system_error& e) {
    out.result = std::unexpected(std::string(e.what()));
    return out;
  }
  if (answer.wait_for(wait) != std::future_status::ready) {
    // Set before the thread is let go: a device thread that opens late finds the flag and leaves
    // before its first read.
    stop->store(true);
    out.thread.detach();
    out.result = std::unexpected(std::string("the sound device didn't answer"));
    return out;
  }
  StartReport r = answer.get();
  if (!r) {
    if (join_on_failure) out.thread.join();
    else out.thread.detach();
    out.result = std::unexpected(r.error());
    return out;
  }
  out.result = std::move(*r);
  return out;
}

}  // namespace

SoundCapture& SoundCapture::operator=(SoundCapture&& o) noexcept {
  if (this != &o) {
    // The thread held so far must end before the members are replaced, because assigning to a
    // joinable std::thread ends the program.
    if (stop) stop->store(true);
    if (thread.joinable()) thread.join();
    device_id = std::move(o.device_id);
    shared = std::move(o.shared);
    stop = std::move(o.stop);
    thread = std::move(o.thread);
    exclusion = o.exclusion;
  }
  return *this;
}

SoundCapture::~SoundCapture() {
  // The flag goes first, or the join would wait on a loop that nobody told to stop. A default or
  // moved-from capture passes neither check, so nothing happens.
  if (stop) stop->store(true);
  if (thread.joinable()) thread.join();
}

std::expected<SoundCapture, SoundCaptureError> capture_sound_input(SoundCaptureTarget target) {
  SoundCapture cap;
  cap.shared = std::make_shared<CaptureShared>();
  cap.stop = std::make_shared<std::atomic<bool>>(false);
  if (const auto* app = std::get_if<sound_target::App>(&target)) {
    Started s = start_and_wait("corvalith-app-sound", kCaptureAnswer, cap.stop, true,
                               [pid = app->process_id, shared = cap.shared, stop = cap.stop](std::promise<StartReport> p) {
                                 run_process_sound_capture(std::move(p), LoopbackMode::IncludeTree, pid, shared, stop);
                               });
    if (!s.result) return std::unexpected(SoundCaptureError{s.result.error()});
    cap.thread = std::move(s.thread);
    cap.exclusion = 1;
    return cap;
  }
  if (std::holds_alternative<sound_target::Desktop>(target)) {
    // The excluding try has its own flag, because a timeout sets it; sharing cap.stop would stop
    // the fallback before its first read.
    auto excluding_stop = std::make_shared<std::atomic<bool>>(false);
    Started s = start_and_wait("corvalith-desktop-sound", kExcludingAnswer, excluding_stop, true,
                               [pid = static_cast<std::uint32_t>(::getpid()), shared = cap.shared, stop = excluding_stop](
                                   std::promise<StartReport> p) {
                                 run_process_sound_capture(std::move(p), LoopbackMode::ExcludeTree, pid, shared, stop);
                               });
    if (s.result) {
      // The destructor must set the flag this thread watches; with the earlier one it would join a
      // thread that was never told to stop.
      cap.stop = excluding_stop;
      cap.thread = std::move(s.thread);
      cap.exclusion = 1;
      return cap;
    }
    base::log_info(kTarget, "process-excluding desktop audio unavailable; falling back to device loopback error={}",
                   s.result.error());
  }
  // Reached for a Device, and for Desktop once the excluding try has failed, so Desktop's two
  // waits can add up to 6 + 8 = 14 s.
  Started s = start_and_wait("corvalith-sound-in", kCaptureAnswer, cap.stop, false,
                             [target = std::move(target), shared = cap.shared, stop = cap.stop](
                                 std::promise<StartReport> p) mutable {
                               run_device_sound_capture(std::move(p), std::move(target), shared, stop);
                             });
  if (!s.result) return std::unexpected(SoundCaptureError{s.result.error()});
  cap.device_id = std::move(*s.result);
  cap.thread = std::move(s.thread);
  cap.exclusion = 0;
  return cap;
}

}  // namespace corvalith::ziroraraz
