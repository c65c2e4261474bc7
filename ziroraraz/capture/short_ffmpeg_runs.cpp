/*
 * Starts FFmpeg as a child process for one short answer and waits for it under a time limit. For
 * the error output, a reader thread drains the pipe and hands the text over through `ErrorText`
 * while the caller waits on its condition variable; for the decode test the caller polls the exit
 * status. A child that outlives its limit is killed and then waited for.
 */
#include "ziroraraz/capture/short_ffmpeg_runs.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/text/utf8.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {
namespace {

// The one-shot hand-over of the error text; the reader keeps it alive by itself,
// so a caller that gave up does not wait for it.
struct ErrorText {
  std::mutex m;
  std::condition_variable cv;
  // Unset until the reader is done. A set but empty string is an answer too: nothing usable was
  // written.
  std::optional<std::string> text;
};

void read_capture_errors(UniqueFd err, std::shared_ptr<ErrorText> out) {
  async::name_current_thread("corvalith-ffprobe-err");
  std::string text;
  std::uint8_t buf[8192];
  for (;;) {
    const long n = read_some(err.get(), buf);
    // 0 is the end of the pipe and a negative value a failed read; both end the text with what
    // came so far.
    if (n <= 0) break;
    text.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  err.reset();
  // Checked on the whole text, since a character of several bytes can be split between two reads.
  if (!base::valid_utf8(text)) text.clear();
  std::lock_guard lock(out->m);
  out->text = std::move(text);
  out->cv.notify_all();
}

}  // namespace

std::expected<std::string, FfmpegRunError> run_ffmpeg_capture_errors(const std::filesystem::path& program,
                                                                      const std::vector<std::string>& args,
                                                                      std::uint32_t limit_s) {
  auto child = ChildProcess::start({program, args, ChildStream::Null, ChildStream::Null, ChildStream::Pipe});
  if (!child) return std::unexpected(FfmpegRunError{FfmpegRunError::Kind::StartFailed, child.error()});
  auto err = child->take_stderr();
  if (!err) return std::unexpected(FfmpegRunError{FfmpegRunError::Kind::NoStderr, "no stderr"});
  auto shared = std::make_shared<ErrorText>();
  std::thread reader(read_capture_errors, std::move(err), shared);
  std::unique_lock lock(shared->m);
  const bool arrived =
      shared->cv.wait_for(lock, std::chrono::seconds(limit_s), [&] { return shared->text.has_value(); });
  // The reader needs this mutex to store its text, so joining it with the lock held would never
  // return.
  lock.unlock();
  if (!arrived) {
    child->kill();
    (void)child->wait();
    reader.join();  // the pipe closed with the process
    return std::unexpected(FfmpegRunError{FfmpegRunError::Kind::TimedOut, {}});
  }
  (void)child->wait();
  reader.join();
  // The reader has been joined, so the text can be moved out without the lock.
  return std::move(*shared->text);
}

bool test_hardware_decode(const std::filesystem::path& program, const std::vector<std::string>& input) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin", "-hwaccel", "auto"};
  // FFmpeg applies options to the file that follows them, so `-hwaccel` must come before the input
  // and `-frames:v` after it.
  args.insert(args.end(), input.begin(), input.end());
  args.insert(args.end(), {"-an", "-frames:v", "1", "-f", "null", "-"});
  auto child = ChildProcess::start({program, args, ChildStream::Null, ChildStream::Null, ChildStream::Null});
  if (!child) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto code = child->try_wait()) return *code == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // No exit within the 10 s counts as a failed test.
  child->kill();
  (void)child->wait();
  return false;
}

}  // namespace corvalith::ziroraraz
