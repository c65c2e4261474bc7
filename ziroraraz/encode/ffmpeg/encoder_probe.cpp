#include "ziroraraz/encode/ffmpeg/encoder_probe.hpp"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
constexpr std::size_t kProbeWordsKept = 400;

// The last non-empty line FFmpeg wrote, at most a few hundred bytes.
std::string last_line(std::string_view text) {
  text = base::trim(text);
  const auto nl = text.find_last_of('\n');
  if (nl != std::string_view::npos) text = base::trim(text.substr(nl + 1));
  if (text.size() > kProbeWordsKept) text = text.substr(text.size() - kProbeWordsKept);
  return base::to_valid_utf8(text);
}

std::optional<std::string> probe_choice() {
  const auto ffmpeg = engine_ffmpeg_path();
  if (!ffmpeg) return std::nullopt;
  for (const auto name : kH264ProbeOrder) {
    const auto outcome = probe_ffmpeg_encoder_outcome(*ffmpeg, name);
    if (outcome.works) {
      base::log_info(kTarget, "the H.264 encoder chosen encoder={}", name);
      return std::string(name);
    }
    base::log_info(kTarget, "an H.264 encoder isn't usable here encoder={} why={}", name, outcome.why);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> encoder_probe_args(std::string_view encoder) {
  std::vector<std::string> a = {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                "color=c=black:s=256x144:r=30", "-frames:v", "3", "-c:v", std::string(encoder)};
  if (encoder == "h264_mf") a.insert(a.end(), {"-hw_encoding", "1"});
  a.insert(a.end(), {"-f", "null", "-"});
  return a;
}

ProbeOutcome probe_ffmpeg_encoder_outcome(const std::filesystem::path& ffmpeg, std::string_view encoder,
                                          std::chrono::milliseconds limit) {
  ChildSpec spec{ffmpeg, encoder_probe_args(encoder), ChildStream::Null, ChildStream::Null, ChildStream::Pipe};
  auto child = ChildProcess::start(spec);
  if (!child) return {false, "FFmpeg didn't start (" + child.error() + ")"};
  // Its error text is read beside the wait, so a chatty FFmpeg never blocks on the pipe.
  std::string err;
  std::thread reader([fd = child->take_stderr(), &err]() mutable {
    std::uint8_t buf[4096];
    for (;;) {
      const auto n = read_some(fd.get(), buf);
      if (n <= 0) break;
      err.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
      if (err.size() > 16384) err.erase(0, err.size() - 8192);
    }
  });
  auto code = child->wait_for(limit);
  if (!code) {
    child->kill();
    (void)child->wait();
  }
  reader.join();
  if (!code) return {false, "FFmpeg didn't answer in time"};
  if (*code == 0) return {true, {}};
  auto why = last_line(err);
  if (why.empty()) why = "FFmpeg ended with code " + std::to_string(*code);
  return {false, why};
}

bool probe_ffmpeg_encoder(const std::filesystem::path& ffmpeg, std::string_view encoder) {
  return probe_ffmpeg_encoder_outcome(ffmpeg, encoder).works;
}

namespace {

std::once_flag g_choice_once;
// Never destroyed: a probe still running on its own thread at the process's end
// writes into it.
auto* const g_choice = new std::optional<std::string>();

std::optional<std::string> forced_encoder() {
  if (const char* forced = std::getenv("CORVALITH_AV_FFMPEG_ENCODER")) {
    const std::string_view text(forced);
    if (!text.empty() && base::valid_utf8(text)) return std::string(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> chosen_h264_encoder() {
  std::call_once(g_choice_once, [] { *g_choice = probe_choice(); });
  return *g_choice;
}

namespace {

// The early probe's thread. Never destroyed, like the choice; the process's end joins
// it before the logger it writes through goes (the handler is registered after a first
// log line, so it runs before the logger's own end), never letting a probe run into a
// process that is taking itself apart. An engine's shut-down doesn't wait for it.
struct EarlyProbe {
  std::mutex lock;
  std::thread thread;
  bool started = false;
};
auto* const g_early_probe = new EarlyProbe();

void wait_for_early_probe() {
  std::thread running;
  {
    std::lock_guard g(g_early_probe->lock);
    running = std::move(g_early_probe->thread);
  }
  if (running.joinable()) running.join();
}

}  // namespace

void choose_h264_encoder_early() {
  if (forced_encoder() || !engine_ffmpeg_path()) return;
  std::lock_guard g(g_early_probe->lock);
  if (g_early_probe->started) return;
  base::log_debug(kTarget, "the encoder probe starts on its own thread");
  try {
    g_early_probe->thread = std::thread([] {
      async::name_current_thread("ziroraraz-probe");
      (void)chosen_h264_encoder();
    });
    g_early_probe->started = true;
    std::atexit(wait_for_early_probe);
  } catch (const std::system_error& e) {
    base::log_warn(kTarget, "the encoder probe waits for the first output why={}", e.what());
  }
}


std::optional<std::string> ffmpeg_encoder_choice() {
  if (auto forced = forced_encoder()) return forced;
  return chosen_h264_encoder();
}

std::pair<std::optional<std::string>, bool> benchmark_encoder_options(const std::atomic<bool>* cancel) {
  auto cancelled = [&] { return cancel != nullptr && cancel->load(); };
  if (cancelled()) return {std::nullopt, false};
  auto choice = ffmpeg_encoder_choice();
  if (cancelled() || !choice) return {std::nullopt, false};
  if (*choice == "libx264") return {std::nullopt, true};
  if (cancelled()) return {choice, false};
  const auto ffmpeg = engine_ffmpeg_path();
  if (!ffmpeg) return {choice, false};
  return {choice, probe_ffmpeg_encoder(*ffmpeg, "libx264")};
}

}  // namespace corvalith::ziroraraz
