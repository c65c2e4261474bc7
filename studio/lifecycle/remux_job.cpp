/*
 * Runs one stream-copy remux at a time in an FFmpeg child process and keeps its progress in a JSON
 * status behind a mutex. start_remux claims the status, then hands the sources and the target to a
 * detached thread. That thread writes a concat list when there are several parts, turns FFmpeg's
 * progress lines into a percentage and finishes by setting done, with an error text if it failed.
 * Until done is set, further starts are refused.
 */
#include "studio/lifecycle/remux_job.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

struct RemuxCell {
  std::mutex mutex;
  json::Value status;  // null before the first remux
};

// Never destroyed: a remux runs on a detached thread, which may still report while
// the program exits and its statics go.
RemuxCell& cell() {
  static auto* c = new RemuxCell;
  return *c;
}

// The caller holds the mutex. A status that is null or has no boolean "done" counts as not
// running.
bool running_locked(const RemuxCell& c) {
  return c.status.is_object() && c.status.contains("done") && c.status["done"].is_boolean() &&
         !c.status["done"].get<bool>();
}

// Rewrites only the progress members, so "from" and "to" stay as start_remux set them. If the
// status was meanwhile replaced by something other than an object, the report is dropped.
void update(double percent, bool done, std::optional<std::string> error) {
  auto& c = cell();
  std::lock_guard lock(c.mutex);
  if (!c.status.is_object()) return;
  c.status["percent"] = percent;
  c.status["done"] = done;
  c.status["error"] = error ? json::Value(*error) : json::Value();
}

std::string file_url(const std::filesystem::path& path) {
  return "file:" + std::filesystem::absolute(path).string();
}

// A line of FFmpeg's concat list: the path quoted, its quotes escaped.
std::string concat_line(const std::filesystem::path& path) {
  std::string quoted;
  for (char ch : file_url(path)) {
    if (ch == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes it'\''s.
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return "file '" + quoted + "'\n";
}

std::uintmax_t total_bytes(const std::vector<std::filesystem::path>& sources) {
  std::uintmax_t sum = 0;
  for (const auto& s : sources) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(s, ec);
    if (!ec) sum += n;
  }
  return sum;
}

void run_remux(const std::filesystem::path& ffmpeg, std::vector<std::filesystem::path> sources,
               std::filesystem::path target) {
  base::log_info(kTarget, "a remux starts file={} to={}", sources.front().string(), target.string());
  std::filesystem::path input = sources.front();
  std::optional<std::filesystem::path> list;
  if (sources.size() > 1) {
    list = target;
    list->replace_extension(".parts.txt");
    std::ofstream out(*list, std::ios::trunc);
    for (const auto& s : sources) out << concat_line(s);
    if (!out) {
      update(0, true, "The list of the recording's parts couldn't be written.");
      return;
    }
    // The stream has gone out of scope by now, so the list is flushed and closed before FFmpeg
    // opens it.
    input = *list;
  }
  auto child = ziroraraz::ChildProcess::start(
      {ffmpeg, remux_arguments(input, list.has_value(), target), ziroraraz::ChildStream::Null,
       ziroraraz::ChildStream::Pipe, ziroraraz::ChildStream::Null});
  if (!child) {
    update(0, true, "FFmpeg didn't start: " + child.error());
    return;
  }
  const auto input_bytes = total_bytes(sources);
  auto out = child->take_stdout();
  std::string pending;
  std::array<std::uint8_t, 4096> buffer{};
  // The pipe is read to its end before wait, because FFmpeg would block on a full pipe and not
  // exit.
  for (;;) {
    const long n = ziroraraz::read_some(out.get(), buffer);
    if (n <= 0) break;
    pending.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    // A read may stop in the middle of a line; the rest waits in pending for the next one.
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string_view line(pending.data(), end);
      // Stream copy writes about as many bytes as it reads: the share written is the progress.
      if (line.starts_with("total_size=") && input_bytes > 0) {
        const double written = std::atof(std::string(line.substr(11)).c_str());
        // 50 MB written of 200 MB read gives 25. The cap of 99 leaves 100 to the exit code, since
        // the output can grow past the input's size.
        update(std::min(99.0, written * 100.0 / static_cast<double>(input_bytes)), false, std::nullopt);
      }
      // line points into pending, so the erase has to come last.
      pending.erase(0, end + 1);
    }
  }
  const int code = child->wait();
  if (list) {
    std::error_code ec;
    std::filesystem::remove(*list, ec);
  }
  if (code != 0) {
    base::log_warn(kTarget, "a remux failed file={} code={}", sources.front().string(), code);
    update(0, true, fmt::format("FFmpeg couldn't remux the recording (it ended with {}).", code));
    return;
  }
  update(100, true, std::nullopt);
}

}  // namespace

json::Value remux_status() {
  auto& c = cell();
  std::lock_guard lock(c.mutex);
  return c.status;
}

void set_remux_status(json::Value status) {
  auto& c = cell();
  std::lock_guard lock(c.mutex);
  c.status = std::move(status);
}

std::filesystem::path remux_target_path(const std::filesystem::path& source) {
  std::string stem = source.stem().string();
  if (stem.empty()) stem = "Recording";
  const auto folder = source.parent_path();
  auto candidate = folder / (stem + ".mp4");
  // The source is ruled out even when it isn't on disk, so "clip.mp4" gives "clip (2).mp4".
  for (int n = 2; std::filesystem::exists(candidate) || candidate == source; ++n) {
    candidate = folder / fmt::format("{} ({}).mp4", stem, n);
  }
  return candidate;
}

std::vector<std::string> remux_arguments(const std::filesystem::path& input, bool concat_list,
                                         const std::filesystem::path& target) {
  // With -n FFmpeg refuses a target that has appeared since the name was chosen, and -progress
  // writes the lines run_remux reads.
  std::vector<std::string> args{"-hide_banner", "-nostdin", "-loglevel", "error", "-n", "-progress", "pipe:1"};
  // These describe the input, so they go before -i; -safe 0 admits the absolute URLs in the list.
  if (concat_list) args.insert(args.end(), {"-f", "concat", "-safe", "0"});
  args.insert(args.end(), {"-protocol_whitelist", "file", "-i", file_url(input), "-map", "0", "-c", "copy", "-movflags", "+faststart", "-f", "mp4",
                           file_url(target)});
  return args;
}

std::expected<std::filesystem::path, std::string> start_remux(const std::vector<std::filesystem::path>& sources) {
  const auto ffmpeg = ziroraraz::engine_ffmpeg_path();
  if (!ffmpeg) return std::unexpected(std::string(texts::kRemuxNeedsFfmpeg));
  std::filesystem::path target;
  {
    auto& c = cell();
    // The running check and the new status share one lock, so two callers can't both start.
    std::lock_guard lock(c.mutex);
    if (running_locked(c)) return std::unexpected(std::string(texts::kRemuxRunning));
    if (sources.empty()) return std::unexpected(std::string(texts::kNothingToRemux));
    target = remux_target_path(sources.front());
    json::Value status = json::Value::object();
    status["from"] = sources.front().string();
    status["to"] = target.string();
    status["percent"] = 0.0;
    status["done"] = false;
    status["error"] = nullptr;
    c.status = std::move(status);
  }
  try {
    std::thread([ffmpeg = *ffmpeg, sources, target] {
      async::name_current_thread("corvalith-remux");
      run_remux(ffmpeg, sources, target);
    }).detach();
  } catch (const std::system_error& e) {
    // The status already says running, and without this update later starts would be refused. The
    // path is still returned; the failure shows in the status.
    update(0, true, std::string("The remux couldn't start: ") + e.what());
  }
  return target;
}

}  // namespace corvalith::studio
