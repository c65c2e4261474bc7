/*
 * Captures the sound of one process tree through PulseAudio's asynchronous client.
 * activate_process_loopback connects, lists the playback streams, finds the monitor of the
 * speakers in use and opens a record stream, then hands the connection to a ProcessLoopback.
 * capture_process_loopback reads that in 10 ms blocks and pushes them into the shared slots until
 * it is stopped or fails. No thread runs the client's main loop in the background: answers, state
 * changes and sound arrive only while step is being called, so the connection belongs to one
 * thread at a time.
 */
#include "ziroraraz/audio/devices/process_loopback.hpp"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include "ziroraraz/clock.hpp"
#include "base/whole_file.hpp"

namespace corvalith::ziroraraz {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAnswerWait = std::chrono::seconds(5);
// The longest single wait, 100 ms, which also bounds how late read notices a stop.
constexpr int kStepMicros = 100'000;
constexpr std::uint32_t kPeriodFrames = 480;
constexpr const char* kNoAnswer = "the sound server didn't answer for the app's sound";

// One wait on the server of at most `micros`; false when the loop failed.
bool step(pa_mainloop* loop, int micros) {
  // pa_mainloop_iterate can only block or not block; these three calls, in this order, are the
  // same turn with a time limit.
  return pa_mainloop_prepare(loop, micros) >= 0 && pa_mainloop_poll(loop) >= 0 && pa_mainloop_dispatch(loop) >= 0;
}

// Runs the loop until `done` or the deadline; false when the deadline passed.
template <typename Done>
bool run_until(pa_mainloop* loop, Clock::time_point deadline, Done done) {
  // The condition is tested before the clock, so an answer that is already there counts even at
  // the deadline.
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // Capping at 100,000 microseconds also keeps the value inside an int. A failed loop returns
    // false too, so callers report it just like a timeout.
    if (left <= 0 || !step(loop, static_cast<int>(std::min<long long>(left, kStepMicros)))) return false;
  }
  return true;
}

// What is kept of a listed stream, copied out because the server's info is valid only during the
// callback.
struct PlaybackStream {
  std::uint32_t index = 0;
  std::uint32_t sink = 0;
  std::uint32_t process_id = 0;
};

// Returns 0 when the stream carries no process id or one that doesn't parse, since from_chars
// leaves the number untouched on failure. The search in activate_process_loopback skips 0.
std::uint32_t process_id_of(const pa_proplist* props) {
  const char* text = props != nullptr ? pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
  std::uint32_t id = 0;
  if (text != nullptr) std::from_chars(text, text + std::char_traits<char>::length(text), id);
  return id;
}

std::string opened_failure(const std::string& why) { return "the app's sound couldn't be opened (" + why + ")"; }

}  // namespace

// Owns the client objects. Activation fills the fields one by one and may return after any of
// them, so the destructor checks each for null. It goes from stream to context to loop because
// each one works through the next.
struct ProcessLoopback::Connection {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  // Samples of a server fragment that didn't fit into the last read, in order, to be given out
  // first by the next.
  std::vector<float> pending;
  ~Connection() {
    if (stream != nullptr) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop != nullptr) pa_mainloop_free(loop);
  }
};

ProcessLoopback::ProcessLoopback(std::unique_ptr<Connection> c) : c_(std::move(c)) {}
ProcessLoopback::~ProcessLoopback() = default;

std::expected<bool, std::string> ProcessLoopback::read(std::span<float> samples, const std::atomic<bool>& stop) {
  // When the kept samples fill the whole request, the call returns true without looking at the
  // stop flag or the stream.
  std::size_t filled = std::min(samples.size(), c_->pending.size());
  std::copy_n(c_->pending.begin(), filled, samples.begin());
  c_->pending.erase(c_->pending.begin(), c_->pending.begin() + static_cast<std::ptrdiff_t>(filled));
  while (filled < samples.size()) {
    // Samples already copied for this call are given up on a stop.
    if (stop.load()) return false;
    if (pa_stream_get_state(c_->stream) != PA_STREAM_READY)
      return std::unexpected(std::string("the app's sound stopped (its stream ended)"));
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(c_->stream, &data, &bytes) < 0)
      return std::unexpected("the app's sound stopped (" + std::string(pa_strerror(pa_context_errno(c_->context))) + ")");
    // Nothing has arrived yet. The server is given up to 100 ms, then the stop flag and the
    // stream's state are looked at again.
    if (bytes == 0) {
      if (!step(c_->loop, kStepMicros)) return std::unexpected(std::string("the app's sound stopped (the sound server went away)"));
      continue;
    }
    if (data != nullptr) {
      const auto* floats = static_cast<const float*>(data);
      const std::size_t count = bytes / sizeof(float);
      // With 900 of 960 samples filled and a fragment of 200, 60 are taken and 140 go to pending.
      // Pending is empty by then, because this loop runs only after it was used up.
      const std::size_t take = std::min(count, samples.size() - filled);
      std::copy_n(floats, take, samples.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += take;
      c_->pending.insert(c_->pending.end(), floats + take, floats + count);
    }
    // Dropping releases the fragment that data points into, so it has to follow both copies.
    pa_stream_drop(c_->stream);  // a hole (no data) is dropped as well
  }
  return true;
}

std::expected<std::unique_ptr<ProcessLoopback>, std::string> activate_process_loopback(LoopbackMode mode,
                                                                                       std::uint32_t process_id) {
  if (mode == LoopbackMode::ExcludeTree)
    return std::unexpected(std::string("this system can't leave the program's own sound out"));
  // 0 stands for a stream without a known process id, so it can't name an app.
  if (process_id == 0) return std::unexpected(std::string("the app's sound couldn't be opened"));
  // One deadline for all the waits below: together they take at most 5 seconds, not 5 seconds
  // each.
  const auto deadline = Clock::now() + kAnswerWait;
  auto c = std::make_unique<ProcessLoopback::Connection>();
  c->loop = pa_mainloop_new();
  if (c->loop != nullptr) c->context = pa_context_new(pa_mainloop_get_api(c->loop), "Corvalith");
  if (c->context == nullptr || pa_context_connect(c->context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    const std::string why = c->context != nullptr ? pa_strerror(pa_context_errno(c->context)) : "no client";
    return std::unexpected("the sound server can't hear one app here (" + why + ")");
  }
  pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
  if (!run_until(c->loop, deadline, [&] {
        state = pa_context_get_state(c->context);
        // Failure ends the wait as well; the state is checked again afterwards to tell the two
        // apart.
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      }))
    return std::unexpected(std::string(kNoAnswer));
  if (state != PA_CONTEXT_READY)
    return std::unexpected("the sound server can't hear one app here (" +
                           std::string(pa_strerror(pa_context_errno(c->context))) + ")");

  // The app's playback streams, and the speakers the first of them plays to.
  struct Listing {
    std::vector<PlaybackStream> streams;
    std::optional<std::string> monitor;
    bool done = false;
  } listing;
  pa_operation* op = pa_context_get_sink_input_info_list(
      c->context,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
        // Called once per stream and then with a nonzero eol, inside the loop's dispatch on this
        // same thread, so no lock is needed. An error also arrives as a nonzero eol and ends the
        // listing with what it has.
        auto& l = *static_cast<Listing*>(user);
        if (eol != 0) l.done = true;
        else if (info != nullptr) l.streams.push_back({info->index, info->sink, process_id_of(info->proplist)});
      },
      &listing);
  const bool listed = op != nullptr && run_until(c->loop, deadline, [&] { return listing.done; });
  if (op != nullptr) pa_operation_unref(op);
  if (!listed) return std::unexpected(std::string(kNoAnswer));
  // The server's order decides: when the tree has several streams, the first one listed is
  // followed.
  const auto found = std::find_if(listing.streams.begin(), listing.streams.end(), [&](const PlaybackStream& s) {
    return s.process_id != 0 && in_process_tree(s.process_id, process_id);
  });
  if (found == listing.streams.end()) return std::unexpected(opened_failure("the app plays no sound"));

  // The same flag serves the second question. Left true, it would end the next wait before the
  // answer arrived.
  listing.done = false;
  op = pa_context_get_sink_info_by_index(
      c->context, found->sink,
      [](pa_context*, const pa_sink_info* info, int eol, void* user) {
        auto& l = *static_cast<Listing*>(user);
        if (eol != 0) l.done = true;
        else if (info != nullptr && info->monitor_source_name != nullptr) l.monitor = info->monitor_source_name;
      },
      &listing);
  const bool named = op != nullptr && run_until(c->loop, deadline, [&] { return listing.done; });
  if (op != nullptr) pa_operation_unref(op);
  if (!named) return std::unexpected(std::string(kNoAnswer));
  if (!listing.monitor) return std::unexpected(opened_failure("its speakers have no monitor"));

  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kLoopbackRate, kLoopbackChannels};
  c->stream = pa_stream_new(c->context, "app sound", &spec, nullptr);
  if (c->stream == nullptr) return std::unexpected(opened_failure(pa_strerror(pa_context_errno(c->context))));
  pa_buffer_attr attr{};
  // The largest value leaves the buffer's limit to the server.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // 480 frames x 2 channels x 4 bytes = 3,840 bytes, so sound is delivered in pieces of about 10
  // ms.
  attr.fragsize = kPeriodFrames * kLoopbackChannels * sizeof(float);
  // The limit to one playback stream has to be set before connecting. Without it, the monitor
  // would deliver everything those speakers play.
  if (pa_stream_set_monitor_stream(c->stream, found->index) < 0 ||
      pa_stream_connect_record(c->stream, listing.monitor->c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
    return std::unexpected(opened_failure(pa_strerror(pa_context_errno(c->context))));
  pa_stream_state_t stream_state = PA_STREAM_UNCONNECTED;
  if (!run_until(c->loop, deadline, [&] {
        stream_state = pa_stream_get_state(c->stream);
        return stream_state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(stream_state);
      }))
    return std::unexpected(std::string(kNoAnswer));
  if (stream_state != PA_STREAM_READY)
    return std::unexpected(opened_failure(pa_strerror(pa_context_errno(c->context))));
  return std::make_unique<ProcessLoopback>(std::move(c));
}

void capture_process_loopback(ProcessLoopback& client, CaptureShared& shared, const std::atomic<bool>& stop) {
  std::vector<float> buf(std::size_t{kPeriodFrames} * kLoopbackChannels);
  // 480 frames at 48 kHz last 10 ms, or 10,000,000 ns.
  const std::uint64_t period_ns = std::uint64_t{kPeriodFrames} * kNanosPerSecond / kLoopbackRate;
  for (;;) {
    const auto r = client.read(buf, stop);
    if (!r) {
      note_first_failure(shared, r.error());
      return;
    }
    // False means a requested stop, which ends the capture without noting a failure.
    if (!*r) return;
    // Stamped with when its first frame was heard.
    const std::uint64_t now = monotonic_now_ns();
    // The block has just ended, so its start lies one period back. The comparison keeps the
    // unsigned subtraction from wrapping when the clock reads less than one period.
    push_captured_sound(shared, CapturedSound{buf, kLoopbackRate, kLoopbackChannels, now > period_ns ? now - period_ns : now});
  }
}

bool note_first_failure(CaptureShared& shared, std::string text) {
  std::lock_guard guard(shared.error_lock.mutex);
  // Later failures are often consequences of the first, so they don't replace it. A poisoned lock
  // is refused in the same way, with nothing stored.
  if (shared.error_lock.poisoned || shared.error) return false;
  shared.error = std::move(text);
  return true;
}

bool in_process_tree(std::uint32_t process_id, std::uint32_t root) {
  // A bounded climb: a process's parent chain is short, and it ends at 1 (or 0).
  for (int hops = 0; hops < 64 && process_id > 1; ++hops) {
    // Tested before /proc is read, so a process counts as part of its own tree even if its entry
    // is gone.
    if (process_id == root) return true;
    const auto stat = base::read_whole_file("/proc/" + std::to_string(process_id) + "/stat");
    // A process that ended during the climb breaks the chain, and the answer is no.
    if (!stat || stat->empty()) return false;
    const std::string line = stat->substr(0, stat->find('\n'));
    // The name in parentheses may hold spaces; the state and the parent follow it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return false;
    // For "42 (a (b) c) S 7" the last parenthesis is the one after c, leaving "S 7": state S,
    // parent 7. Searching for the first one would stop inside the name.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    std::uint32_t parent = 0;
    if (!(rest >> state >> parent)) return false;
    process_id = parent;
  }
  // Reached when the climb arrives at 1 or 0, or after 64 hops; this is where a root of 1 matches.
  return process_id == root;
}

}  // namespace corvalith::ziroraraz
