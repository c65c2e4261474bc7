/*
 * Wraps PulseAudio in two ways. PulseStream uses the blocking simple API, where one call opens a
 * stream and reads or writes wait for the server. That API can't ask about the server itself, so
 * pulse_default_sink makes a short-lived asynchronous connection, asks for the default sink and
 * tears everything down before returning. Failures come back as text, mostly PulseAudio's own.
 */
#include "ziroraraz/audio/devices/pulse_sound.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

namespace corvalith::ziroraraz {
namespace {

constexpr const char* kClientName = "Corvalith";
constexpr int kServerAnswerMs = 3'000;

}  // namespace

struct PulseStream::Handle {
  pa_simple* simple = nullptr;
};

// Connects, asks once and polls for the answer for up to 3 seconds, so it can block its caller
// that long. Each call makes and frees its own client.
std::expected<std::string, std::string> pulse_default_sink() {
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return std::unexpected("the sound server's client couldn't start");
  pa_context* ctx = pa_context_new(pa_mainloop_get_api(loop), kClientName);
  struct Answer {
    std::optional<std::string> sink;
    bool done = false;
  } answer;
  std::string failure;
  if (ctx == nullptr || pa_context_connect(ctx, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    failure = ctx != nullptr ? pa_strerror(pa_context_errno(ctx)) : "the sound server's client couldn't start";
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerAnswerMs);
    // The context stays ready over many turns of the loop, and this keeps the question from being
    // sent on each of them.
    bool asked = false;
    while (!answer.done && std::chrono::steady_clock::now() < deadline) {
      // Doesn't block, so the deadline is looked at on each turn; the 2 ms sleep below keeps the
      // polling from using a whole core.
      if (pa_mainloop_iterate(loop, 0, nullptr) < 0) break;
      const pa_context_state_t st = pa_context_get_state(ctx);
      if (st == PA_CONTEXT_FAILED || st == PA_CONTEXT_TERMINATED) {
        failure = pa_strerror(pa_context_errno(ctx));
        break;
      }
      if (st == PA_CONTEXT_READY && !asked) {
        asked = true;
        pa_operation* op = pa_context_get_server_info(
            ctx,
            [](pa_context*, const pa_server_info* info, void* user) {
              auto* a = static_cast<Answer*>(user);
              if (info != nullptr && info->default_sink_name != nullptr) a->sink = info->default_sink_name;
              // Set even when no sink was named, so that a server without speakers ends the wait
              // instead of running into the deadline.
              a->done = true;
            },
            &answer);
        // Gives up only our reference; the request goes on and its callback still runs.
        if (op != nullptr) pa_operation_unref(op);
      }
      if (!answer.done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!answer.done && failure.empty()) failure = "the sound server didn't answer";
  }
  // Success and failure both pass through here. The context goes before the loop, whose API it
  // uses.
  if (ctx != nullptr) {
    pa_context_disconnect(ctx);
    pa_context_unref(ctx);
  }
  pa_mainloop_free(loop);
  if (answer.sink && !answer.sink->empty()) return *answer.sink;
  // No failure by now means the server answered but named no default sink.
  if (failure.empty()) failure = "the sound server has no speakers";
  return std::unexpected(failure);
}

std::expected<std::unique_ptr<PulseStream>, std::string> PulseStream::open(Direction direction,
                                                                           const std::string& device,
                                                                           std::uint32_t rate, std::uint32_t channels,
                                                                           std::uint32_t period_frames) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = rate;
  spec.channels = static_cast<std::uint8_t>(channels);
  // Four bytes per float: 480 stereo frames give 480 x 2 x 4 = 3,840 bytes.
  const std::uint32_t period_bytes = period_frames * channels * 4;
  pa_buffer_attr attr{};
  // The largest value in a buffer field asks the server for its own default.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  // Playback aims at two periods in the server's buffer, 20 ms for periods of 10 ms. More would
  // add delay; less would leave little slack when a write comes late.
  attr.tlength = direction == Direction::Playback ? period_bytes * 2 : static_cast<std::uint32_t>(-1);
  // Recording is delivered one period at a time. This field matters only for recording, as tlength
  // does only for playback.
  attr.fragsize = direction == Direction::Record ? period_bytes : static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, kClientName,
                               direction == Direction::Record ? PA_STREAM_RECORD : PA_STREAM_PLAYBACK,
                               device.empty() ? nullptr : device.c_str(),
                               direction == Direction::Record ? "capture" : "monitoring", &spec, nullptr, &attr, &error);
  if (s == nullptr) return std::unexpected(std::string(pa_strerror(error)));
  // The constructor is private, so make_unique can't call it. The stream owns the handle from here
  // on.
  return std::unique_ptr<PulseStream>(new PulseStream(new Handle{s}));
}

PulseStream::~PulseStream() {
  // Frees without draining, so sound still in the server's buffer isn't waited for.
  if (handle_->simple != nullptr) pa_simple_free(handle_->simple);
  delete handle_;
}

std::expected<void, std::string> PulseStream::read(std::span<float> samples) {
  int error = 0;
  // The simple API counts in bytes, not samples, and returns once the whole span is filled or the
  // stream fails.
  if (pa_simple_read(handle_->simple, samples.data(), samples.size_bytes(), &error) < 0) {
    return std::unexpected(std::string(pa_strerror(error)));
  }
  return {};
}

std::expected<void, std::string> PulseStream::write(std::span<const float> samples) {
  int error = 0;
  if (pa_simple_write(handle_->simple, samples.data(), samples.size_bytes(), &error) < 0) {
    return std::unexpected(std::string(pa_strerror(error)));
  }
  return {};
}

std::uint64_t PulseStream::latency_us() {
  int error = 0;
  const pa_usec_t l = pa_simple_get_latency(handle_->simple, &error);
  // PulseAudio reports failure as the largest value, which would read as an enormous delay. It
  // becomes 0, so callers can't tell an unknown latency from none.
  return l == static_cast<pa_usec_t>(-1) ? 0 : l;
}

}  // namespace corvalith::ziroraraz
