/*
 * Runs a child process on a blocking thread and gathers its two outputs under a deadline.
 * run_tool_ffmpeg hands the run to the pool and awaits it; run_blocking starts the child, drains
 * both pipes until they close, then waits for the exit code. The two sides share one atomic flag,
 * which the blocking loops look at between waits.
 */
#include "engine/ffmpeg/tool_ffmpeg.hpp"

#include <poll.h>

#include <atomic>
#include <memory>
#include <span>
#include <utility>

#include "base/async/blocking.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kCheckEvery{100};  // how soon an abandoned run notices

// Sets the flag when the coroutine's frame is destroyed, whether it finished or was dropped while
// waiting. The flag is shared because the job can outlive the frame. Copying is deleted, since the
// end of a copy would set the flag early.
struct Abandoned {
  std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
  Abandoned() = default;
  Abandoned(const Abandoned&) = delete;
  Abandoned& operator=(const Abandoned&) = delete;
  ~Abandoned() { flag->store(true); }
};

std::expected<ToolOutput, ToolRunFailure> run_blocking(const ToolRun& run, const std::atomic<bool>& abandoned) {
  ziroraraz::ChildSpec spec{.program = run.program,
                            .args = run.args,
                            .in = ziroraraz::ChildStream::Null,
                            .out = ziroraraz::ChildStream::Pipe,
                            .err = ziroraraz::ChildStream::Pipe,
                            .cwd = run.cwd};
  auto started = ziroraraz::ChildProcess::start(spec);
  if (!started) return std::unexpected(ToolRunFailure{ToolRunFailure::Kind::StartFailed, started.error()});
  ziroraraz::ChildProcess child = std::move(*started);
  const auto deadline = Clock::now() + run.limit;
  auto timed_out = [&] {
    // The kill comes before the wait, which could otherwise last as long as the child does.
    child.kill();
    (void)child.wait();
    return std::unexpected(ToolRunFailure{ToolRunFailure::Kind::TimedOut, {}});
  };
  ziroraraz::UniqueFd out = child.take_stdout();
  ziroraraz::UniqueFd err = child.take_stderr();
  ToolOutput result;
  std::vector<std::uint8_t> chunk(64 * 1024);
  // Both pipes are drained in one loop: reading one to its end first could leave the child stuck
  // writing to the other once that is full.
  while (out || err) {
    const auto now = Clock::now();
    if (now >= deadline || abandoned.load()) return timed_out();
    // duration_cast rounds down, so 1 ms is added: with 0.4 ms left the wait is 1 ms, not a 0 that
    // would spin until the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
    // poll skips a negative descriptor and leaves its revents 0, so a closed pipe keeps its slot
    // and the index still tells out from err.
    pollfd fds[2] = {{out ? out.get() : -1, POLLIN, 0}, {err ? err.get() : -1, POLLIN, 0}};
    (void)::poll(fds, 2, static_cast<int>(std::min(left, kCheckEvery).count()));
    for (int i = 0; i < 2; ++i) {
      ziroraraz::UniqueFd& fd = i == 0 ? out : err;
      // A closed writing end can show as POLLHUP without POLLIN, and the read that follows is what
      // ends the stream.
      if (!fd || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const long n = ziroraraz::read_some(fd.get(), std::span(chunk));
      if (n <= 0) {
        fd.reset();
        continue;
      }
      const auto* bytes = chunk.data();
      if (i == 1) {
        result.err.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
      } else if (result.out.size() < run.max_out) {
        // With max_out 2 and 3 bytes read, 2 are kept; later chunks are still read, so the child
        // isn't held up.
        const auto keep = std::min(static_cast<std::size_t>(n), run.max_out - result.out.size());
        result.out.insert(result.out.end(), bytes, bytes + keep);
      }
    }
  }
  // A child can close its outputs and run on, so the wait for its exit keeps the same deadline and
  // flag checks.
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline || abandoned.load()) return timed_out();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
    if (auto code = child.wait_for(std::min(left, kCheckEvery))) {
      result.exit_code = *code;
      return result;
    }
  }
}

}  // namespace

std::string to_text(const ToolRunFailure& failure) {
  if (failure.kind == ToolRunFailure::Kind::TimedOut) return "timed out";
  return "didn't start: " + failure.text;
}

async::Task<std::expected<ToolOutput, ToolRunFailure>> run_tool_ffmpeg(ToolRun run) {
  Abandoned abandoned;
  auto job = [run = std::move(run), flag = abandoned.flag] { return run_blocking(run, *flag); };
  auto running = async::spawn_blocking(std::move(job));
  auto ran = co_await std::move(running);
  // Two results are nested: the outer one is the pool's, the inner one is run_blocking's own
  // answer.
  if (!ran) co_return std::unexpected(ToolRunFailure{ToolRunFailure::Kind::StartFailed, ran.error().message});
  co_return std::move(*ran);
}

std::string ffmpeg_file_arg(const std::filesystem::path& path) { return "file:" + path.string(); }

}  // namespace corvalith::engine
