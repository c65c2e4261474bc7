/*
 * Feeds the live stream to an FFmpeg child that makes the vertical picture, and starts it again or
 * changes the encoder when it ends. Cutter::run waits for a live stream and its size, then makes
 * one attempt per encoder; how an attempt ended decides what comes next. Within an attempt the
 * feed and the child's exit race against a watcher that reports Running and ends on a stop. Child
 * owns the process and its pipe ends until they are taken, so leaving an attempt early leaves no
 * process behind. Progress goes out through a watch channel as CutState values.
 */
#include "golive/cutter/vertical_cutter.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "golive/flv/flv_tag_bytes.hpp"

// POSIX leaves this declaration to the program; the child gets the same environment.
extern char** environ;

namespace corvalith::golive {

namespace asio = boost::asio;

namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::cutter"};
constexpr auto kSizePoll = std::chrono::milliseconds(250);
// Running can be published up to this much after the moment it becomes true.
constexpr auto kStartCheck = std::chrono::milliseconds(500);
constexpr auto kExitAfterInput = std::chrono::seconds(3);
constexpr auto kRestartPause = std::chrono::seconds(3);
constexpr auto kExitAfterBrokenInput = std::chrono::seconds(10);
// A stream with a side below this counts as not having given its size yet.
constexpr std::uint32_t kSmallestSide = 16;

using Clock = std::chrono::steady_clock;
using StateReceiver = async::WatchReceiver<StreamState>;

namespace attempt {
// What run() does next depends on these: Stopped ends it, StreamEnded goes back to waiting with
// the same encoder, DidNotStart moves on to the next encoder, and Ended pauses and then tries the
// same encoder again.
struct Stopped {};
struct StreamEnded {};
struct DidNotStart {
  std::string why;
};
struct Ended {
  std::string why;
};
}  // namespace attempt
using AttemptEnd = std::variant<attempt::Stopped, attempt::StreamEnded, attempt::DidNotStart, attempt::Ended>;

// FFmpeg as a child with its input and error output as pipes. The child is
// killed and reaped when this is dropped while it runs.
class Child {
 public:
  static std::expected<Child, std::string> start(const std::filesystem::path& program,
                                                 const std::vector<std::string>& args) {
    // An FFmpeg that ends while its input is written must not end the program.
    static std::once_flag ignore_sigpipe;
    // The signal's handling belongs to the whole process, so setting it once is enough. A write to
    // a closed pipe then fails with EPIPE, which the feed sees as an ordinary error.
    std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    int in[2], err[2];
    // Close-on-exec keeps our ends out of the child. If it inherited the write end of its own
    // input, it would never see that input end. The dup2 actions below make copies without the
    // flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (::pipe2(err, O_CLOEXEC) != 0) {
      // Saved first, because close may change errno.
      const int e = errno;
      ::close(in[0]), ::close(in[1]);
      return std::unexpected(std::string(std::strerror(e)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers look into argv_text, which must not grow or change from here until the spawn
    // has returned. The list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number instead of setting errno. Unlike posix_spawnp it doesn't search
    // PATH, so the program has to be given as a path.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child's ends are closed on our side whether or not the spawn worked. While we held
    // err[1], the error reader would never reach the end; while we held in[0], writing to a dead
    // child would not fail.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(err[1]);
    if (spawned != 0) {
      ::close(in[1]);
      ::close(err[0]);
      return std::unexpected(std::string(std::strerror(spawned)));
    }
    Child c;
    c.pid_ = pid;
    c.input_ = in[1];
    c.errors_ = err[0];
    // Gives -1 where the kernel has no pidfd; exited() then relies on polling alone.
    c.pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return c;
  }

  Child() = default;
  // The source is left with -1 everywhere, so its destructor neither kills the child nor closes a
  // descriptor that now belongs here.
  Child(Child&& o) noexcept
      : pid_(std::exchange(o.pid_, -1)), pidfd_(std::exchange(o.pidfd_, -1)), input_(std::exchange(o.input_, -1)),
        errors_(std::exchange(o.errors_, -1)), status_(o.status_) {}
  Child& operator=(Child&&) = delete;
  ~Child() {
    kill_and_reap();
    if (input_ >= 0) ::close(input_);
    if (errors_ >= 0) ::close(errors_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  // Hands the descriptor over: the caller must close it, and the destructor no longer will. A
  // second call gives -1.
  int take_input() { return std::exchange(input_, -1); }
  int take_errors() { return std::exchange(errors_, -1); }

  // Waits for the exit; the exit code, or none when it didn't exit normally.
  async::Task<std::optional<int>> exited() {
    if (pid_ > 0 && pidfd_ >= 0) {
      const auto executor = co_await asio::this_coro::executor;
      // A pidfd becomes readable when its process ends. The stream descriptor closes what it
      // holds, so it gets a duplicate; pidfd_ stays usable when exited() is called again after a
      // race that it lost.
      asio::posix::stream_descriptor watch(executor, ::dup(pidfd_));
      auto [ec] = co_await watch.async_wait(asio::posix::descriptor_base::wait_read, asio::as_tuple(asio::use_awaitable));
      (void)ec;
    }
    while (!reap(false)) co_await async::sleep_for(std::chrono::milliseconds(20));
    co_return status_;
  }

  void kill_and_reap() {
    // After reaping, the number may belong to another process, and kill with -1 would signal every
    // process we are allowed to signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap(true);
  }

 private:
  // True once the child has been reaped.
  bool reap(bool wait) {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    // Only the WNOHANG call can return 0, which means that the child still runs.
    if (r == 0) return false;
    // A child ended by a signal has no exit code, so the status stays empty.
    if (r == pid_) status_ = WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    pid_ = -1;
    return true;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int input_ = -1;
  int errors_ = -1;
  std::optional<int> status_;
};

enum class FeedEnd : std::uint8_t { StreamEnded, WriteFailed };

// The bytes are not copied: the caller keeps them alive until this has been awaited.
async::Task<bool> write_all(asio::posix::stream_descriptor& pipe, ByteView bytes) {
  auto [ec, n] = co_await asio::async_write(pipe, asio::buffer(bytes.data(), bytes.size()),
                                            asio::as_tuple(asio::use_awaitable));
  co_return !ec && n == bytes.size();
}

// The main stream as one FLV byte stream into FFmpeg's input, from a keyframe
// on with times counted from it; closing the pipe at the end closes the input.
async::Task<FeedEnd> feed_input(int fd, HubSubscription sub) {
  const auto executor = co_await asio::this_coro::executor;
  asio::posix::stream_descriptor pipe(executor, fd);
  // The FLV file header, followed by the four-byte size of the tag before the first one, which is
  // 0. The codec headers go next at time 0, since FFmpeg needs them before it can decode any
  // frame.
  Bytes start{'F', 'L', 'V', 0x01, 0x05, 0, 0, 0, 9, 0, 0, 0, 0};
  if (sub.video_header) put_bytes(start, flv_tag_bytes(9, 0, *sub.video_header));
  if (sub.audio_header) put_bytes(start, flv_tag_bytes(8, 0, *sub.audio_header));
  auto write_start = write_all(pipe, start);
  if (!co_await std::move(write_start)) co_return FeedEnd::WriteFailed;
  // The time of the first keyframe sent, subtracted from all later times. It stays the same after
  // a lag: with a base of 5000, a keyframe at 7000 is sent as 2000 even if messages were lost
  // between them.
  std::optional<std::uint32_t> base;
  bool waiting_for_keyframe = true;
  for (;;) {
    auto next = sub.ring.recv();
    auto got = co_await std::move(next);
    if (!got) {
      if (std::holds_alternative<async::Lagged>(got.error())) {
        // The lost messages may include frames that later ones build on, so video pauses until the
        // next keyframe. Audio goes on.
        waiting_for_keyframe = true;
        continue;
      }
      co_return FeedEnd::StreamEnded;
    }
    const HubMessage& m = **got;
    Bytes tag;
    if (const auto* v = std::get_if<hub_message::Video>(&m)) {
      if (waiting_for_keyframe && !v->keyframe) continue;
      waiting_for_keyframe = false;
      if (!base) base = v->ts_ms;
      tag = flv_tag_bytes(9, v->ts_ms - *base, v->tag ? ByteView(*v->tag) : ByteView());
    } else if (const auto* a = std::get_if<hub_message::Audio>(&m)) {
      // Audio before the first keyframe has nothing to be counted from. Earlier audio that arrives
      // late must go too, because the unsigned subtraction would wrap: 4990 - 5000 gives
      // 4294967286.
      if (!base || a->ts_ms < *base) continue;
      tag = flv_tag_bytes(8, a->ts_ms - *base, a->tag ? ByteView(*a->tag) : ByteView());
    } else if (std::holds_alternative<hub_message::End>(m)) {
      co_return FeedEnd::StreamEnded;
    } else {
      continue;
    }
    auto write = write_all(pipe, tag);
    if (!co_await std::move(write)) co_return FeedEnd::WriteFailed;
  }
}

async::Task<void> tick_every(std::chrono::milliseconds every) { co_await async::sleep_for(every); }

// One cutter for its whole life, over as many streams as come. The tasks it races borrow its
// members, so it must stay in place while run() is going.
class Cutter {
 public:
  // live_ is made from hub_, so hub_ has to stay declared before it.
  Cutter(CutterInputs inputs, std::shared_ptr<MediaHub> hub, async::WatchSender<CutState> state, StopReceiver stop)
      : in_(std::move(inputs)), hub_(std::move(hub)), state_(std::move(state)), stop_(std::move(stop)),
        live_(hub_->stream_state()) {}

  async::Task<void> run() {
    for (;;) {
      publish(cut_state::Waiting{});
      // Wait for the stream, or stop, or the hub gone.
      for (;;) {
        if (stop_.get()) co_return;  // a stop asked while waiting for the stream's end
        if (live_.get().active) break;
        auto race = async::first_of(wait_for_stop(stop_), live_.changed());
        auto got = co_await std::move(race);
        // Index 0 is the stop; a false change means that the hub's sender is gone and no stream
        // can come any more.
        if (got.index() == 0 || !std::get<1>(got)) co_return;
      }
      auto measure = wait_for_size();
      const auto size = co_await std::move(measure);
      // No outer value means that the cutter is to end.
      if (!size) co_return;
      if (!*size) {
        publish(cut_state::Failed{"Can't cut vertical: the stream didn't say its size. Restart it."});
        auto end = wait_for_stream_end();
        co_await std::move(end);
        continue;
      }
      bool worked = false;
      // Starts at the encoder that worked last, so those already found unusable aren't tried
      // again. With start_index_ 2 and four encoders, only 2 and 3 are tried.
      for (std::size_t i = start_index_; i < in_.encoders.size(); ++i) {
        const CutterEncoder& encoder = in_.encoders[i];
        publish(cut_state::Starting{});
        auto args = cutter_ffmpeg_args(in_.cut, (*size)->first, (*size)->second, encoder.name, in_.output);
        auto run = attempt(encoder, std::move(args));
        AttemptEnd end = co_await std::move(run);
        if (std::holds_alternative<attempt::Stopped>(end)) co_return;
        if (std::holds_alternative<attempt::StreamEnded>(end)) {
          start_index_ = i;
          worked = true;
          break;
        }
        if (const auto* no = std::get_if<attempt::DidNotStart>(&end)) {
          base::log_info(kTarget, "vertical cut: encoder didn't start, trying the next encoder={} why={}",
                         encoder.name, no->why);
          // Only the last encoder's failure is shown to the user; the earlier ones are just
          // logged.
          if (i + 1 == in_.encoders.size()) publish(cut_state::Failed{no->why});
          continue;
        }
        start_index_ = i;
        worked = true;
        publish(cut_state::Failed{std::get<attempt::Ended>(end).why});
        // The pause keeps an FFmpeg that keeps failing from being restarted without a break, and
        // Failed stays visible meanwhile. A stop cuts it short.
        auto pause = async::first_of(wait_for_stop(stop_), async::sleep_for(kRestartPause));
        auto paused = co_await std::move(pause);
        if (paused.index() == 0) co_return;
        break;
      }
      // Trying the same encoders again on the same stream would loop, so the next round waits
      // until this stream is over.
      if (!worked) {
        auto end = wait_for_stream_end();
        co_await std::move(end);
      }
    }
  }

 private:
  void publish(CutState s) { state_.send(std::move(s)); }
  void publish(cut_state::Waiting s) { publish(CutState{s}); }
  void publish(cut_state::Starting s) { publish(CutState{s}); }
  void publish(cut_state::Running s) { publish(CutState{std::move(s)}); }
  void publish(cut_state::Failed s) { publish(CutState{std::move(s)}); }

  // The picture size within 10 s (none inside: it didn't come); none outside: stop.
  async::Task<std::optional<std::optional<std::pair<std::uint32_t, std::uint32_t>>>> wait_for_size() {
    const auto since = Clock::now();
    while (Clock::now() - since < kCutterSizeWait) {
      const StreamStats s = hub_stream_stats(*hub_);
      if (s.width && s.height && *s.width >= kSmallestSide && *s.height >= kSmallestSide) {
        co_return std::optional(std::optional(std::pair(*s.width, *s.height)));
      }
      auto pause = async::first_of(wait_for_stop(stop_), async::sleep_for(kSizePoll));
      auto paused = co_await std::move(pause);
      if (paused.index() == 0) co_return std::nullopt;
    }
    co_return std::optional<std::optional<std::pair<std::uint32_t, std::uint32_t>>>(std::nullopt);
  }

  // Until the stream is not live, or stop; a fresh receiver of the live flag.
  async::Task<void> wait_for_stream_end() {
    StateReceiver live = hub_->stream_state();
    // The receiver comes in as a parameter and nothing is captured, so the coroutine doesn't
    // depend on the lambda object. It borrows live, which this frame keeps until the race is done.
    auto until_off = [](StateReceiver& r) -> async::Task<void> {
      for (;;) {
        if (!r.get().active) co_return;
        auto change = r.changed();
        auto c = co_await std::move(change);
        if (!c) co_return;
      }
    };
    auto race = async::first_of(wait_for_stop(stop_), until_off(live));
    co_await std::move(race);
  }

  // Runs FFmpeg once with one encoder. Any way out destroys child, which kills and reaps a process
  // that still runs.
  async::Task<AttemptEnd> attempt(const CutterEncoder& encoder, std::vector<std::string> args) {
    auto started = Child::start(in_.ffmpeg, args);
    if (!started) co_return attempt::DidNotStart{"ffmpeg couldn't start: " + started.error()};
    Child child = std::move(*started);
    auto last_line = std::make_shared<LastLine>();
    const auto executor = co_await asio::this_coro::executor;
    // This task runs on its own and can outlast the attempt, so it owns the pipe and shares the
    // line through the shared_ptr.
    if (const int errors = child.take_errors(); errors >= 0) {
      async::spawn(executor, "vertical cut errors", cutter_stderr_task(errors, last_line));
    }
    const int input = child.take_input();
    if (input < 0) co_return attempt::DidNotStart{"ffmpeg has no input"};
    const auto start = Clock::now();
    bool running = false;
    // The feed and the exit are raced against the stop and the start check.
    auto work = async::first_of(feed_input(input, subscribe_hub(*hub_)), child.exited());
    auto watched = watch_start(encoder, start, running);
    auto race = async::first_of(std::move(work), std::move(watched));
    auto got = co_await std::move(race);
    // The watcher ends only on a stop, so there is no need to look further.
    if (got.index() == 1) {
      child.kill_and_reap();
      co_return attempt::Stopped{};
    }
    auto& done = std::get<0>(got);
    std::string why;
    if (done.index() == 0) {
      if (std::get<0>(done) == FeedEnd::StreamEnded) {
        // The feed has closed the pipe by now. FFmpeg gets a short time to write out what it still
        // holds and exit by itself, and is killed if it doesn't.
        auto wait = async::with_timeout(child.exited(), kExitAfterInput);
        const auto exited = co_await std::move(wait);
        if (!exited) child.kill_and_reap();
        co_return attempt::StreamEnded{};
      }
      // A broken input: FFmpeg ends once its input is gone; one that stays is ended.
      auto wait = async::with_timeout(child.exited(), kExitAfterBrokenInput);
      const auto exited = co_await std::move(wait);
      if (!exited) child.kill_and_reap();
      why = cutter_exit_text(*last_line);
    } else {
      const std::optional<int> code = std::get<1>(done);
      // After a normal exit the last line is likely no reason for the end, so a fixed text is
      // given instead.
      why = code && *code == 0 ? "ffmpeg stopped" : cutter_exit_text(*last_line);
    }
    // The running time separates an encoder that can't work here from one that broke later: an
    // exit after 2 s leads to the next encoder, one after a minute to a restart with the same one.
    if (Clock::now() - start >= kCutterRunsAfter) co_return attempt::Ended{std::move(why)};
    co_return attempt::DidNotStart{std::move(why)};
  }

  // Publishes Running once FFmpeg has run 4 s; ends only when stop is asked.
  async::Task<void> watch_start(const CutterEncoder& encoder, Clock::time_point start, bool& running) {
    for (;;) {
      // The flag lets Running go out once per attempt, although this test is made on each tick.
      if (!running && Clock::now() - start >= kCutterRunsAfter) {
        running = true;
        publish(cut_state::Running{encoder.name, encoder.where});
      }
      auto race = async::first_of(wait_for_stop(stop_), tick_every(kStartCheck));
      auto got = co_await std::move(race);
      if (got.index() == 0) co_return;
    }
  }

  CutterInputs in_;
  std::shared_ptr<MediaHub> hub_;
  async::WatchSender<CutState> state_;
  StopReceiver stop_;
  StateReceiver live_;
  // Index into in_.encoders. It is kept from one stream to the next and never moves back.
  std::size_t start_index_ = 0;
};

}  // namespace

// Makes the sentence shown to the user: "conversion failed!" becomes "The vertical picture
// stopped: conversion failed!".
std::string cutter_exit_text(LastLine& slot) {
  const std::string text = slot.get();
  if (text.empty()) return "The vertical picture stopped (ffmpeg ended without saying why).";
  return "The vertical picture stopped: " + text;
}

async::Task<void> vertical_cutter(CutterInputs inputs, std::shared_ptr<MediaHub> main_hub,
                                  async::WatchSender<CutState> state, StopReceiver stop) {
  // Lives in this coroutine's frame, which outlasts run() and the races that point into it.
  Cutter cutter(std::move(inputs), std::move(main_hub), std::move(state), std::move(stop));
  auto run = cutter.run();
  co_await std::move(run);
}

}  // namespace corvalith::golive
