// Capture side by side with FFmpeg in the same run:
//  - a 1920x1080 Xvfb display changing all the time, read at 60 fps by our XShm
//    screen capture and by FFmpeg's own x11grab: pictures a second, CPU ms per
//    picture, cores used;
//  - the same display kept still, read by our capture waiting for the X server's
//    damage reports and by the same capture looking every frame (a server without
//    them): CPU a second of each, ours and the X server's, and the ratio;
//  - a 1080p30 file decoded into frame-loop slots by our media-file source
//    (pictures missed over the run) and by FFmpeg decoding the same file at its
//    real rate (-re): CPU of each.
//
//   bench_ziroraraz_capture [--seconds S]
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ziroraraz/capture/screen_capture.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/media/media_file_source.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/testing/xvfb.hpp"

namespace {

using namespace corvalith::ziroraraz;
using Clock = std::chrono::steady_clock;

double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs FFmpeg to its end with its error output dropped; its CPU shows in RUSAGE_CHILDREN.
int run_ffmpeg(std::vector<std::string> args) {
  auto child = ChildProcess::start({"/usr/bin/ffmpeg", std::move(args)});
  return child ? child->wait() : -1;
}

// Keeps a display changing faster than 60 times a second: a window over all of it
// painted another colour every 8 ms, by the X server (its CPU isn't counted).
class Flicker {
 public:
  explicit Flicker(Display* d) : d_(d) {
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1920, 1080, 0, 0, 0);
    XMapWindow(d_, win_);
    XSync(d_, False);
    thread_ = std::thread([this] {
      for (unsigned long i = 0; !stop_.load(); ++i) {
        XSetWindowBackground(d_, win_, (i % 2) != 0 ? 0x3366CCUL : 0xCC6633UL);
        XClearWindow(d_, win_);
        XSync(d_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    });
  }
  ~Flicker() {
    stop_.store(true);
    thread_.join();
  }
  Flicker(const Flicker&) = delete;
  Flicker& operator=(const Flicker&) = delete;

 private:
  Display* d_;
  Window win_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void screen_capture(double seconds) {
  // Its CPU isn't counted: it is waited for only when it goes, after the figures.
  const testing::Xvfb xvfb({.screen = "1920x1080x24", .as_display = true});
  const std::string display = xvfb.name();
  const Flicker flicker(xvfb.display());
  EngineParams params;
  params.width = 1920;
  params.height = 1080;
  params.fps = 60;
  spec::ScreenCapture spec;
  spec.capture_cursor = false;

  const double cpu0 = cpu_seconds(RUSAGE_SELF);
  auto feed = open_screen_feed(spec, params);
  if (!feed) {
    std::printf("screen capture didn't open: %s\n", engine_error_text(feed.error()).c_str());
    return;
  }
  std::uint64_t pictures = 0;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    if ((*feed)->take_picture(0)) ++pictures;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  feed->reset();
  const double ours_cpu = cpu_seconds(RUSAGE_SELF) - cpu0;

  const double base0 = cpu_seconds(RUSAGE_CHILDREN);
  const auto t0 = Clock::now();
  run_ffmpeg({"-hide_banner", "-loglevel", "error", "-f", "x11grab", "-framerate", "60", "-video_size", "1920x1080",
              "-i", display, "-t", std::to_string(seconds), "-c:v", "rawvideo", "-f", "rawvideo", "-y", "/dev/null"});  // its own BGR0: no conversion
  const double base_wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double base_cpu = cpu_seconds(RUSAGE_CHILDREN) - base0;
  const double base_pictures = 60.0 * seconds;

  std::printf("screen capture 1920x1080 @60, %.0f s\n", seconds);
  std::printf("  ours (XShm):       %6.1f pictures/s  %6.2f ms CPU a picture  %.2f cores\n", pictures / seconds,
              1000.0 * ours_cpu / std::max<double>(pictures, 1), ours_cpu / seconds);
  std::printf("  FFmpeg x11grab:    %6.1f pictures/s  %6.2f ms CPU a picture  %.2f cores\n", base_pictures / base_wall,
              1000.0 * base_cpu / base_pictures, base_cpu / base_wall);
  std::printf("  CPU a picture, ours / FFmpeg: %.2f\n",
              (ours_cpu / std::max<double>(pictures, 1)) / (base_cpu / base_pictures));
}

// CPU seconds a child process (the X server) has used so far, from /proc.
double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // After the name: state is field 3, utime and stime fields 14 and 15.
  std::size_t at = close + 2;
  for (int field = 3; field < 14; ++field) at = text.find(' ', at) + 1;
  const double ticks = std::strtod(text.c_str() + at, nullptr) +
                       std::strtod(text.c_str() + text.find(' ', at) + 1, nullptr);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct StillRun {
  double ours = 0;    // CPU seconds a second, this process
  double server = 0;  // and the X server's
  std::uint64_t pictures = 0;
  bool change_driven = false;
};

// A still 1920x1080 display, looked at by a 60 fps frame for `seconds`.
StillRun still_screen(double seconds, bool damage) {
  const testing::Xvfb xvfb({.screen = "1920x1080x24", .as_display = true, .damage = damage});
  EngineParams params;
  params.width = 1920;
  params.height = 1080;
  params.fps = 60;
  spec::ScreenCapture spec;
  spec.capture_cursor = false;
  auto feed = open_screen_feed(spec, params);
  if (!feed) {
    std::printf("screen capture didn't open: %s\n", engine_error_text(feed.error()).c_str());
    return {};
  }
  // The first picture is read either way: the still part starts after it.
  for (int i = 0; i < 500 && !(*feed)->take_picture(0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  StillRun run;
  const double cpu0 = cpu_seconds(RUSAGE_SELF);
  const double server0 = process_cpu_seconds(xvfb.pid());
  const auto start = Clock::now();
  auto next = start;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    if ((*feed)->take_picture(0)) ++run.pictures;
    next += std::chrono::nanoseconds(1'000'000'000 / 60);
    std::this_thread::sleep_until(next);
  }
  run.change_driven = x11_capture_stats(**feed).value_or(CaptureStats{}).change_driven;
  run.ours = (cpu_seconds(RUSAGE_SELF) - cpu0) / seconds;
  run.server = (process_cpu_seconds(xvfb.pid()) - server0) / seconds;
  feed->reset();
  return run;
}

void still_screen_capture(double seconds) {
  const auto on_changes = still_screen(seconds, true);
  const auto polled = still_screen(seconds, false);
  std::printf("still screen 1920x1080, frame @60, %.0f s each\n", seconds);
  const auto line = [seconds](const char* name, const StillRun& r) {
    std::printf("  %-22s %6.1f pictures/s  %7.2f ms CPU a second  (X server %7.2f ms)%s\n", name,
                static_cast<double>(r.pictures) / seconds, 1000.0 * r.ours, 1000.0 * r.server,
                r.change_driven ? "" : "  [reads every frame]");
  };
  line("on damage reports:", on_changes);
  line("polled every frame:", polled);
  std::printf("  CPU a second, on changes / polled: ours %.3f, with the X server %.3f\n",
              on_changes.ours / std::max(polled.ours, 1e-9),
              (on_changes.ours + on_changes.server) / std::max(polled.ours + polled.server, 1e-9));
}

void media_decode(double seconds) {
  const auto file = std::filesystem::temp_directory_path() / ("corvalith-bench-" + std::to_string(getpid()) + ".mp4");
  run_ffmpeg({"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "testsrc2=s=1920x1080:r=30:d=" + std::to_string(seconds), "-c:v", "libx264", "-preset", "ultrafast",
              "-pix_fmt", "yuv420p", file.string()});
  setenv("CORVALITH_CPU_DECODE", "1", 1);
  const double cpu0 = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN);
  auto source = run_media_file_source(file, {}, false);
  if (!source) {
    std::printf("media file didn't open: %s\n", engine_error_text(source.error()).c_str());
    return;
  }
  // The frame loop's view: one look per 30 fps slot.
  const std::uint64_t period = 1'000'000'000 / 30;
  std::uint64_t slots = 0;
  std::uint64_t shown = 0;
  std::uint64_t next = monotonic_now_ns();
  bool started = false;
  while (!(*source)->media_finished()) {
    next += period;
    while (monotonic_now_ns() < next) std::this_thread::sleep_for(std::chrono::microseconds(500));
    const bool got = take_nv12_picture((*source)->view(), monotonic_now_ns()).has_value();
    started = started || got;
    if (started) ++slots;
    if (got) ++shown;
  }
  source->reset();
  const double ours_cpu = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN) - cpu0;
  const std::uint64_t frames = static_cast<std::uint64_t>(seconds * 30);

  const double base0 = cpu_seconds(RUSAGE_CHILDREN);
  run_ffmpeg({"-hide_banner", "-loglevel", "error", "-re", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "nv12",
              "-y", "/dev/null"});
  const double base_cpu = cpu_seconds(RUSAGE_CHILDREN) - base0;
  std::filesystem::remove(file);

  std::printf("media file 1080p30 H.264, %.0f s (%llu frames)\n", seconds, static_cast<unsigned long long>(frames));
  std::printf("  ours:               %llu shown, %lld missed, %.2f cores (decoder child and reader)\n",
              static_cast<unsigned long long>(shown), static_cast<long long>(frames) - static_cast<long long>(shown),
              ours_cpu / seconds);
  std::printf("  FFmpeg -re to NV12: %.2f cores\n", base_cpu / seconds);
  std::printf("  CPU, ours / FFmpeg: %.2f\n", ours_cpu / std::max(base_cpu, 1e-6));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  screen_capture(std::min(seconds, 10.0));
  still_screen_capture(std::min(seconds, 5.0));
  media_decode(seconds);
  return 0;
}
