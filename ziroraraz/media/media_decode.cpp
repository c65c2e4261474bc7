/*
 * Plays a media file by running FFmpeg again and again and passing its output to the Matroska
 * reader, which works with the state in MediaShared. run_media_decode waits for commands while not
 * playing and does runs while playing. A run that leaves the mode at Playing is followed by
 * another, which is how commands, looping and the retry on the CPU take effect. Commands come
 * through a queue under command_lock; one found after a run stays queued for command_before_run.
 */
#include "ziroraraz/media/media_decode.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "ziroraraz/capture/ffmpeg_source.hpp"
#include "ziroraraz/media/matroska_reader.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::media"};

enum class Mode : std::uint8_t { Playing, Paused, Stopped, Ended };

// State carried between runs. It refers to the job without owning it, so the job must outlive it.
struct Thread {
  DecodeJob& job;
  Mode mode = Mode::Playing;
  std::uint64_t start = 0;
  // Set at the end of a loop pass so the next run's timing follows on. A Play taken before a run
  // keeps it; other commands drop it.
  std::optional<std::uint64_t> continuation;

  MediaShared& shared() { return *job.shared; }
  bool stopping() const { return job.stop->load(); }
  // A duration of 0 sets no upper limit.
  std::uint64_t clamp_seek(std::uint64_t p) const { return job.duration != 0 ? std::min(p, job.duration) : p; }

  bool other_than_play_queued() {
    std::lock_guard lock(shared().command_lock);
    return std::any_of(shared().commands.begin(), shared().commands.end(),
                       [](const auto& c) { return c.first != MediaCommand::Play; });
  }

  // The queue check and the flags share one hold of the lock, so ended can't be set over a command
  // that is already waiting.
  void set_ended_unless_commanded() {
    std::lock_guard lock(shared().command_lock);
    if (!shared().commands.empty()) return;
    shared().ended = true;
    shared().paused = false;
    shared().stopped = false;
  }

  void set_error(std::string text) {
    std::lock_guard lock(shared().error_lock);
    shared().error_text = std::move(text);
  }

  // Waits for a command while not playing; false when the stop flag ended it.
  bool wait_for_command() {
    std::pair<MediaCommand, std::uint64_t> command;
    {
      std::unique_lock lock(shared().command_lock);
      // The 50 ms limit lets a stop flag be noticed even without a signal.
      while (shared().commands.empty()) {
        if (stopping()) return false;
        shared().command_signal.wait_for(lock, std::chrono::milliseconds(50));
      }
      if (stopping()) return false;
      command = shared().commands.front();
      shared().commands.pop_front();
    }
    continuation.reset();
    switch (command.first) {
      case MediaCommand::Play:
        // Only a paused source resumes from start; after Stopped or Ended, Play begins at 0.
        start = mode == Mode::Paused ? start : 0;
        mode = Mode::Playing;
        break;
      case MediaCommand::Pause:
        if (mode != Mode::Stopped) mode = Mode::Paused;
        break;
      case MediaCommand::Restart:
        shared().position.store(0);
        start = 0;
        mode = Mode::Playing;
        break;
      case MediaCommand::Stop:
        shared().position.store(0);
        clear_media_queues(shared());
        start = 0;
        mode = Mode::Stopped;
        break;
      case MediaCommand::Seek:
        start = clamp_seek(command.second);
        shared().position.store(start);
        clear_media_queues(shared());
        // Paused, even when coming from Stopped or Ended, so that a later Play starts at the
        // sought position instead of 0.
        mode = Mode::Paused;
        break;
    }
    return true;
  }

  // Takes one command before a run, if any; false when the run is not to start.
  bool command_before_run() {
    std::optional<std::pair<MediaCommand, std::uint64_t>> command;
    {
      std::lock_guard lock(shared().command_lock);
      if (!shared().commands.empty()) {
        command = shared().commands.front();
        shared().commands.pop_front();
      }
    }
    if (!command || command->first == MediaCommand::Play) return true;
    continuation.reset();
    switch (command->first) {
      case MediaCommand::Pause:
        start = shared().position.load();
        clear_media_queues(shared());
        mode = Mode::Paused;
        return false;
      case MediaCommand::Restart:
        shared().position.store(0);
        clear_media_queues(shared());
        start = 0;
        return true;
      case MediaCommand::Stop:
        shared().position.store(0);
        clear_media_queues(shared());
        start = 0;
        mode = Mode::Stopped;
        return false;
      // Unlike the seek in wait_for_command, this one keeps Playing and the run starts at the new
      // position.
      case MediaCommand::Seek:
        start = clamp_seek(command->second);
        shared().position.store(start);
        clear_media_queues(shared());
        return true;
      case MediaCommand::Play: break;
    }
    return true;
  }

  void one_run() {
    const bool hardware = shared().hardware.load() && job.has_video;
    auto child = ChildProcess::start(
        {job.program, media_decode_args(job, start, hardware), ChildStream::Null, ChildStream::Pipe, ChildStream::Pipe});
    if (!child) {
      set_error("FFmpeg didn't start (" + child.error() + ")");
      clear_media_queues(shared());
      set_ended_unless_commanded();
      mode = Mode::Ended;
      return;
    }
    auto out = child->take_stdout();
    std::string error_output;
    std::thread err_thread;
    // Stderr is drained on its own thread, since a full pipe would block FFmpeg while stdout is
    // read here. The thread writes to the local error_output, so every return below must join it
    // first.
    if (auto err = child->take_stderr()) {
      try {
        err_thread = std::thread([fd = std::move(err), &error_output]() mutable {
          async::name_current_thread("corvalith-ffsrc-err");
          error_output = collect_media_source_stderr(std::move(fd));
        });
      } catch (const std::system_error&) {
        // The run goes on without FFmpeg's own words.
      }
    }
    auto join_errors = [&] {
      if (err_thread.joinable()) err_thread.join();
    };
    if (other_than_play_queued() || stopping()) {
      child->kill();
      (void)child->wait();
      join_errors();
      clear_media_queues(shared());
      return;
    }
    {
      std::lock_guard lock(shared().child_lock);
      shared().child = std::move(*child);
    }
    const auto format = job.has_video ? job.format : MediaPictureFormat::Rgba;
    MatroskaRun run{out.get(), format, job.full_range, job.width, job.height, start, job.speed, continuation};
    const auto result = read_matroska_stream(run, shared(), *job.stop);
    // Closing the read end before the wait gives an FFmpeg that is still writing a broken pipe,
    // instead of leaving it blocked on a full one.
    out.reset();
    std::optional<ChildProcess> ran;
    {
      std::lock_guard lock(shared().child_lock);
      // Taken back under the lock before waiting on it. If it is already gone, status stays -1 and
      // counts as a failure.
      ran = std::exchange(shared().child, std::nullopt);
    }
    int status = -1;
    if (ran) {
      if (result.by_command || stopping()) ran->kill();
      status = ran->wait();
    }
    // A killed FFmpeg counts as failed too, so stop and commands are handled before this is acted
    // on. A zero exit status with nothing handed on is also a failure.
    const bool failed = status != 0 || result.handed_on == 0;
    join_errors();
    if (stopping()) return;
    if (result.by_command) {
      clear_media_queues(shared());
      return;
    }
    if (other_than_play_queued()) {
      clear_media_queues(shared());
      return;
    }
    // Start and mode stay as they are, so the next turn repeats the same run on the CPU.
    if (failed && hardware) {
      base::log_info(kTarget, "hardware video decode failed, falling back to CPU file={}", job.path.string());
      shared().hardware.store(false);
      clear_media_queues(shared());
      return;
    }
    if (failed) {
      std::string_view last = error_output;
      if (const auto nl = last.find_last_of('\n'); nl != std::string_view::npos) last = last.substr(nl + 1);
      if (last.ends_with('\r')) last.remove_suffix(1);
      set_error(last.empty() ? "the media stopped being readable" : std::string(base::take_chars(last, 300)));
      // Whatever was handed on before the failure stays queued and can still be played.
      if (result.handed_on == 0) clear_media_queues(shared());
      set_ended_unless_commanded();
      mode = Mode::Ended;
      return;
    }
    if (job.loop && result.base) {
      const __int128 furthest = result.furthest_end;
      // A pass from 0 ends at the duration unless the media ran past it: 400 ms with a furthest
      // end of 360 ms gives 400 ms. After a seek, or with no known duration, the furthest end
      // counts.
      const __int128 loop_end = start == 0 && job.duration != 0 && static_cast<__int128>(job.duration) >= furthest
                                    ? static_cast<__int128>(job.duration)
                                    : furthest;
      continuation = block_due(result.base->second, result.base->first, loop_end, job.speed);
      start = 0;
      return;
    }
    set_ended_unless_commanded();
    mode = Mode::Ended;
  }
};

// Six padded digits keep the fraction right: 1'050'000'000 ns gives "1.050000". Anything below a
// microsecond is cut off.
std::string seconds_text(std::uint64_t ns) {
  return fmt::format("{}.{:06}", ns / 1'000'000'000, (ns % 1'000'000'000) / 1'000);
}

}  // namespace

std::vector<std::string> media_decode_args(const DecodeJob& job, std::uint64_t start, bool hardware) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin"};
  // A forced decoder rules out -hwaccel. Before the input, -c:v names the decoder; the later -c:v
  // rawvideo names the encoder.
  if (hardware && !job.decoder) {
    args.insert(args.end(), {"-hwaccel", job.hwaccel});
  } else if (job.decoder && job.has_video) {
    args.insert(args.end(), {"-c:v", *job.decoder});
  }
  if (start != 0) args.insert(args.end(), {"-ss", seconds_text(start)});
  args.insert(args.end(), job.input.begin(), job.input.end());
  if (job.has_video) {
    const char* f = job.format == MediaPictureFormat::Rgba ? "rgba" : "nv12";
    args.insert(args.end(), {"-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                             fmt::format("scale={}:{}:flags=bilinear,format={}", job.width, job.height, f), "-c:v",
                             "rawvideo", "-pix_fmt", f});
  } else {
    args.emplace_back("-vn");
  }
  if (job.has_audio) {
    // The rate must match kMediaSoundRate, with which pull_timed_sound labels these samples.
    args.insert(args.end(), {"-map", "0:a:0", "-c:a", "pcm_f32le", "-ac", "2", "-ar", "48000"});
  } else {
    args.emplace_back("-an");
  }
  args.insert(args.end(), {"-flush_packets", "1", "-f", "matroska", "pipe:1"});
  return args;
}

void run_media_decode(DecodeJob job) {
  Thread t{job};
  t.mode = job.start_stopped ? Mode::Stopped : Mode::Playing;
  while (!t.stopping()) {
    if (t.mode != Mode::Playing) {
      if (!t.wait_for_command()) break;
      continue;
    }
    // False means the mode is now Paused or Stopped, so the next turn waits for a command.
    if (!t.command_before_run()) continue;
    if (t.stopping()) break;
    t.one_run();
  }
  kill_media_child(*job.shared);
}

}  // namespace corvalith::ziroraraz
