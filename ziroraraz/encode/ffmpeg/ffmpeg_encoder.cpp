/*
 * Runs one FFmpeg child and the three threads on its pipes. Spawning starts the child, then the
 * writer, the packet reader and the error reader; callers then queue buffers and collect packets
 * without touching a pipe themselves. The writer thread is joined, while the two readers are
 * detached and end with their pipes. A failed send turns into an error built from the exit and the
 * stored error tail. Finishing closes the queue first, because FFmpeg ends its output only after
 * its input has ended.
 */
#include "ziroraraz/encode/ffmpeg/ffmpeg_encoder.hpp"

#include <algorithm>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
constexpr auto kPoll = std::chrono::milliseconds(20);

// Kept per thread, so a deadline set by one thread doesn't shorten a finish running on another.
thread_local std::optional<SteadyTime> tls_finish_deadline;

long long ms_since(SteadyTime start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<SteadyTime> finish_deadline() { return tls_finish_deadline; }

// Scopes nest: the old value is kept and comes back at the end. An empty deadline restores the
// default limit for the scope's life.
FinishDeadlineScope::FinishDeadlineScope(std::optional<SteadyTime> deadline) : previous_(tls_finish_deadline) {
  tls_finish_deadline = deadline;
}
FinishDeadlineScope::~FinishDeadlineScope() { tls_finish_deadline = previous_; }

FfmpegEncoder& FfmpegEncoder::operator=(FfmpegEncoder&& o) noexcept {
  if (this != &o) {
    // The old process and writer must be gone before the members are replaced: assigning to a
    // std::thread that is still joinable terminates the program.
    end();
    process = std::move(o.process);
    packets = std::move(o.packets);
    frames = std::move(o.frames);
    pipes = std::move(o.pipes);
    writer = std::move(o.writer);
    capacity = o.capacity;
  }
  return *this;
}

FfmpegEncoder::~FfmpegEncoder() { end(); }

// The order keeps the join from hanging. Closing the queue ends the writer's wait for buffers, and
// killing FFmpeg makes a write blocked on a full pipe fail; only then is the writer sure to
// return.
void FfmpegEncoder::end() {
  frames.reset();
  process.kill();
  (void)process.wait();
  if (writer.joinable()) writer.join();
}

EngineResult<FfmpegEncoder> spawn_ffmpeg_encoder(const std::vector<std::string>& arguments, std::uint32_t capacity) {
  const auto ffmpeg = engine_ffmpeg_path();
  if (!ffmpeg) return std::unexpected(encoder_error("FFmpeg isn't here, so this system can't encode yet"));
  ChildSpec spec;
  spec.program = *ffmpeg;
  spec.args = {"-hide_banner", "-loglevel", "error"};
  spec.args.insert(spec.args.end(), arguments.begin(), arguments.end());
  spec.in = spec.out = spec.err = ChildStream::Pipe;
  auto child = ChildProcess::start(spec);
  if (!child) return std::unexpected(encoder_error("FFmpeg didn't start (" + child.error() + ")"));
  base::log_info(kTarget, "FFmpeg started pid={}", child->pid());

  // From here on the child belongs to e, so each early return below also kills and reaps it
  // through the destructor.
  FfmpegEncoder e;
  e.process = std::move(*child);
  auto in = e.process.take_stdin();
  if (!in) return std::unexpected(encoder_error("FFmpeg took no input"));
  e.capacity = std::clamp<std::uint32_t>(capacity, 1, 64);
  e.pipes = std::make_shared<EncoderPipeState>();
  auto [frame_tx, frame_rx] = make_channel<FrameBuffer>(e.capacity);
  try {
    e.writer = std::thread([rx = std::move(frame_rx), state = e.pipes, fd = std::move(in)]() mutable {
      async::name_current_thread("corvalith-ffmpeg-in");
      write_encoder_input(std::move(rx), std::move(state), std::move(fd));
    });
  } catch (const std::system_error& err) {
    return std::unexpected(encoder_error(std::string("FFmpeg's input thread didn't start (") + err.what() + ")"));
  }
  e.frames = std::move(frame_tx);

  auto out = e.process.take_stdout();
  if (!out) return std::unexpected(encoder_error("FFmpeg gave no output"));
  // A capacity of 0 makes the channel unbounded. The reader then never waits for the caller to
  // take packets, so FFmpeg's output keeps draining while its input is still being written;
  // packets not taken stay in memory.
  auto [packet_tx, packet_rx] = make_channel<EncodedPacket>(0);
  try {
    // This thread can be detached because it owns its pipe end and its sender and holds no
    // reference to the encoder, which may be moved or destroyed meanwhile.
    std::thread([tx = std::move(packet_tx), fd = std::move(out)]() mutable {
      read_flv_packets(std::move(tx), std::move(fd));
    }).detach();
  } catch (const std::system_error& err) {
    return std::unexpected(encoder_error(std::string("FFmpeg's output thread didn't start (") + err.what() + ")"));
  }
  e.packets = std::move(packet_rx);

  if (auto err = e.process.take_stderr()) {
    try {
      // The shared pointer keeps the pipe state alive until the tail is stored, even if the
      // encoder has gone by then.
      std::thread([state = e.pipes, fd = std::move(err)]() mutable {
        async::name_current_thread("corvalith-ffenc-err");
        keep_encoder_stderr_tail(std::move(state), std::move(fd));
      }).detach();
    } catch (const std::system_error&) {
      // The encoder runs without its error tail.
    }
  }
  return e;
}

EngineError stopped_encoder_error(FfmpegEncoder& e) {
  if (!e.process.wait_for(kStoppedEncoderWait)) {
    e.process.kill();
    (void)e.process.wait();
  }
  std::string tail;
  if (e.pipes) {
    // The error thread stores the tail once the pipe ends, just after the exit.
    for (int i = 0; i < 25; ++i) {
      {
        std::lock_guard g(e.pipes->tail_lock);
        tail = e.pipes->stderr_tail;
      }
      // When FFmpeg wrote nothing, the tail stays empty and all 25 rounds run, about 100 ms in
      // total.
      if (!tail.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
  const auto trimmed = base::trim(tail);
  if (trimmed.empty()) return encoder_error("FFmpeg stopped encoding");
  return encoder_error("FFmpeg stopped encoding: " + std::string(trimmed));
}

std::expected<void, EngineError> send_frame_waiting(FfmpegEncoder& e, FrameBuffer buffer) {
  if (!e.frames) return std::unexpected(encoder_error("the encoder was already finished"));
  if (e.pipes->input_broken.load()) return std::unexpected(stopped_encoder_error(e));
  // Counted before the send, because the writer may take the buffer and subtract it before send
  // returns; counting afterwards could wrap the unsigned count below zero. A failed send takes the
  // count back.
  e.pipes->queued_frames.fetch_add(1);
  if (e.frames.send(buffer) == ChannelStatus::Ok) return {};
  e.pipes->queued_frames.fetch_sub(1);
  return std::unexpected(stopped_encoder_error(e));
}

EngineResult<bool> offer_frame(FfmpegEncoder& e, FrameBuffer buffer) {
  if (!e.frames) return std::unexpected(encoder_error("the encoder was already finished"));
  if (e.pipes->input_broken.load()) return std::unexpected(stopped_encoder_error(e));
  e.pipes->queued_frames.fetch_add(1);
  switch (e.frames.try_send(buffer)) {
    case ChannelStatus::Ok:
      return true;
    // A full queue is a normal outcome here, not an error: the caller learns that this picture was
    // left out and the encoder goes on.
    case ChannelStatus::Full:
      e.pipes->queued_frames.fetch_sub(1);
      return false;
    default:
      e.pipes->queued_frames.fetch_sub(1);
      return std::unexpected(stopped_encoder_error(e));
  }
}

std::vector<EncodedPacket> take_ready_packets(FfmpegEncoder& e) {
  std::vector<EncodedPacket> out;
  if (!e.packets) return out;
  std::optional<EncodedPacket> p;
  while (e.packets.try_recv(p) == ChannelStatus::Ok) out.push_back(std::move(*p));
  return out;
}

bool ffmpeg_exited(FfmpegEncoder& e) { return e.process.try_wait().has_value(); }

std::uint64_t queued_frames(const FfmpegEncoder& e) { return e.pipes ? e.pipes->queued_frames.load() : 0; }

// The buffer returned still has its old size and bytes, so the caller must resize and overwrite
// it. Its kept allocation is what makes reuse worthwhile.
FrameBuffer spare_input_buffer(FfmpegEncoder& e) {
  if (!e.pipes) return {};
  std::lock_guard g(e.pipes->spare_lock);
  if (e.pipes->spare.empty()) return {};
  auto b = std::move(e.pipes->spare.back());
  e.pipes->spare.pop_back();
  return b;
}

float encoder_input_ms(const FfmpegEncoder& e) {
  return e.pipes ? static_cast<float>(e.pipes->input_us.load()) / 1000.0F : 0.0F;
}

std::vector<EncodedPacket> finish_ffmpeg(FfmpegEncoder& e) {
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration budget = kEncoderFinishLimit;
  // A deadline already past gives a budget of zero, not a negative one.
  if (const auto d = finish_deadline()) budget = *d > start ? *d - start : std::chrono::steady_clock::duration::zero();
  const auto deadline = start + budget;
  const auto budget_s = std::chrono::duration_cast<std::chrono::seconds>(budget).count();

  e.frames.reset();
  // std::thread has no timed join, so the writer's end flag is polled until the deadline. A writer
  // still blocked then is left joinable and is joined after the process has ended.
  while (e.writer.joinable()) {
    if (e.pipes->writer_ended.load()) {
      e.writer.join();
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPoll);
  }
  base::log_info(kTarget, "FFmpeg's input is written and closed at_ms={}", ms_since(start));

  std::vector<EncodedPacket> out;
  bool cut = false;
  if (e.packets) {
    for (;;) {
      std::optional<EncodedPacket> p;
      const auto s = e.packets.recv_until(deadline, p);
      if (s == ChannelStatus::Ok) {
        out.push_back(std::move(*p));
        continue;
      }
      // Only a timeout counts as cut off. A closed channel means the packet reader has ended, so
      // the loop just stops.
      if (s == ChannelStatus::Timeout) cut = true;
      break;
    }
  }
  // The output can end before the process does, so the exit is awaited separately, within the same
  // deadline.
  if (!cut) {
    while (!e.process.try_wait()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        cut = true;
        break;
      }
      std::this_thread::sleep_for(kPoll);
    }
  }
  if (cut) {
    base::log_warn(kTarget, "FFmpeg didn't finish in time: stopped, the file ends with what came seconds={} tags={}",
                   budget_s, out.size());
    e.process.kill();
  }
  (void)e.process.wait();
  if (e.writer.joinable()) e.writer.join();
  // Picks up packets that arrived between the last timed receive and the end of the process.
  auto rest = take_ready_packets(e);
  out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  base::log_info(kTarget, "FFmpeg's output is read to its end at_ms={} tags={}", ms_since(start), out.size());
  return out;
}

}  // namespace corvalith::ziroraraz
