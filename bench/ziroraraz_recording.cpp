// A recording of the OBS baseline's 4-item scene at 1080p30 with x264 veryfast at
// 6000 kbps, made by the engine end to end (composed on lavapipe, encoded by FFmpeg
// children, written by our own Matroska writer): CPU time of the process and its
// children, frames encoded (in the file) and skipped (slots of the canvas clock with
// no frame in the file), peak resident memory of the engine and its children. Then OBS Studio records the same scene through
// tools/obs-baseline and the ratios are printed (CPU below 1: ours uses less). Last,
// the recording writers' throughput against a plain buffered file write of the same
// bytes.
//
//   bench_ziroraraz_recording [--seconds S] [--no-obs] [--writer-only]
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "bench/ziroraraz_scenes.hpp"
#include "ziroraraz/encode/recording/recording_writer.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith::ziroraraz;

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

struct CpuMark {
  double self = 0;
  double children = 0;
};
CpuMark cpu_now() {
  rusage self{};
  rusage kids{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &kids);
  return {seconds_of(self.ru_utime) + seconds_of(self.ru_stime), seconds_of(kids.ru_utime) + seconds_of(kids.ru_stime)};
}

std::string run_text(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {};
  std::string text;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) text += buf.data();
  pclose(p);
  return text;
}

std::optional<double> field(const std::string& text, const std::string& key) {
  const auto at = text.rfind("\"" + key + "\": ");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(text.c_str() + at + key.size() + 4, nullptr);
}

double resident_mib_with_children();

struct Ours {
  double cpu_s = 0;
  double cpu_pct = 0;
  long frames = 0;
  long expected = 0;
  std::uint64_t loop_missed = 0;  // frame slots the frame loop itself missed
  double peak_mib = 0;  // sampled 4 times a second: the engine and its FFmpeg children together
  double duration_s = 0;
  double start_ms = 0;  // how long start_output took to answer
};

std::optional<Ours> record_ours(int seconds) {
  EngineParams params;
  params.width = 1920;
  params.height = 1080;
  params.fps = 30;
  VideoEncoderSettings video;
  video.rate_control = "CBR";
  video.bitrate_kbps = 6000;
  video.preset = "veryfast";
  video.profile = "high";
  video.keyframe_s = 2;
  auto engine = start_engine(params, video, {}, bench::bench_services());
  if (!engine) {
    fmt::print(stderr, "the engine didn't start: {}\n", engine_error_text(engine.error()));
    return std::nullopt;
  }
  (void)(*engine)->apply_engine_graph(bench::parse(bench::obs_scene_collection("grid4")));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the sources are on the card
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-rec-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const auto file = dir / "ours.mkv";
  const auto missed_start = (*engine)->status().frames_missed_total;
  const auto before = cpu_now();
  const auto wall = std::chrono::steady_clock::now();
  auto id = (*engine)->start_output({.kind = OutputTarget::Kind::Record, .path = file.string()}, {});
  if (!id) {
    fmt::print(stderr, "the recording didn't start: {}\n", engine_error_text(id.error()));
    return std::nullopt;
  }
  const double start_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  double peak = 0;
  const auto until = wall + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    peak = std::max(peak, resident_mib_with_children());
    std::this_thread::sleep_until(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(250)));
  }
  const auto missed_end = (*engine)->status().frames_missed_total;
  if (auto ok = (*engine)->stop_output(*id); !ok) {
    fmt::print(stderr, "the recording didn't finish: {}\n", engine_error_text(ok.error()));
  }
  const auto after = cpu_now();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  Ours o;
  o.loop_missed = missed_end - std::min(missed_start, missed_end);
  o.cpu_s = (after.self - before.self) + (after.children - before.children);
  o.cpu_pct = 100.0 * o.cpu_s / elapsed;
  const auto probe = run_text("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                              "stream=nb_read_packets:format=duration -of default=nw=1 " + file.string());
  if (auto at = probe.find("nb_read_packets="); at != std::string::npos) o.frames = std::atol(probe.c_str() + at + 16);
  if (auto at = probe.find("duration="); at != std::string::npos) o.duration_s = std::strtod(probe.c_str() + at + 9, nullptr);
  // Slots from the moment the output answered, as OBS counts from its output's start.
  o.expected = std::lround((seconds - start_ms / 1000.0) * 30);
  o.peak_mib = peak;
  o.start_ms = start_ms;
  std::filesystem::remove_all(dir);
  return o;
}

// Resident memory of this process and its children (the FFmpeg encoders), in MiB.
double resident_mib_with_children() {
  auto rss_kib = [](const std::filesystem::path& status) -> double {
    std::FILE* f = std::fopen(status.c_str(), "r");
    if (f == nullptr) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
    }
    std::fclose(f);
    return kib;
  };
  double total = rss_kib("/proc/self/status");
  // Our children as the kernel lists them per thread: no walk over every process.
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::FILE* f = std::fopen((task.path() / "children").c_str(), "r");
    if (f == nullptr) continue;
    long pid = 0;
    while (std::fscanf(f, "%ld", &pid) == 1) total += rss_kib(fmt::format("/proc/{}/status", pid));
    std::fclose(f);
  }
  return total / 1024.0;
}

// Packets like a 6000 kbps 1080p30 stream: a 120 KB key frame every 60 pictures,
// 22 KB between, and AAC frames of 400 bytes.
void writer_throughput() {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-writer-{}", ::getpid());
  std::filesystem::create_directories(dir);
  constexpr int kFrames = 1800;
  std::vector<std::uint8_t> avcc = {1, 0x64, 0, 0x28, 0xFF, 0xE1, 0, 4, 0x67, 0x64, 0, 0x28, 1, 0, 4, 0x68, 0xEE, 0x3C, 0x80};
  auto payload = [](int i) {
    std::vector<std::uint8_t> p(i % 60 == 0 ? 120'000 : 22'000, static_cast<std::uint8_t>(i));
    const auto n = static_cast<std::uint32_t>(p.size() - 4);
    p[0] = static_cast<std::uint8_t>(n >> 24);
    p[1] = static_cast<std::uint8_t>(n >> 16);
    p[2] = static_cast<std::uint8_t>(n >> 8);
    p[3] = static_cast<std::uint8_t>(n);
    p[4] = i % 60 == 0 ? 0x65 : 0x41;
    return p;
  };
  std::vector<VideoPacket> video;
  std::uint64_t bytes = 0;
  for (int i = 0; i < kFrames; ++i) {
    VideoPacket v{payload(i), i * 33'333LL, i * 33'333LL, i % 60 == 0};
    bytes += v.payload.size();
    video.push_back(std::move(v));
  }
  std::vector<AacFrame> sound;
  for (int i = 0; i < kFrames * 3 / 2; ++i) {
    sound.push_back(AacFrame{std::vector<std::uint8_t>(400, 0x21), i * 21'333LL});
    bytes += 400;
  }
  const double mb = static_cast<double>(bytes) / 1e6;

  auto plain = [&] {
    const auto path = dir / "plain.bin";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, nullptr, _IOFBF, 8192);  // the recording file's own buffer size
    std::size_t s = 0;
    for (std::size_t i = 0; i < video.size(); ++i) {
      std::fwrite(video[i].payload.data(), 1, video[i].payload.size(), f);
      while (s < sound.size() && sound[s].pts_us <= video[i].pts_us) {
        std::fwrite(sound[s].data.data(), 1, sound[s].data.size(), f);
        ++s;
      }
    }
    std::fclose(f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  auto ours = [&](const char* name) -> std::optional<double> {
    const auto path = dir / name;
    const auto t0 = std::chrono::steady_clock::now();
    auto file = create_recording_file(path);
    if (!file) return std::nullopt;
    SoundTrackConfig sc;
    sc.audio_specific_config = {0x11, 0x90};
    auto w = open_recording_writer(std::move(*file), container_kind_for_path(path), VideoTrackConfig{avcc, 1920, 1080, false}, {sc});
    if (!w) return std::nullopt;
    std::size_t s = 0;
    for (const auto& v : video) {
      if (!write_video_packet(*w, v)) return std::nullopt;
      while (s < sound.size() && sound[s].pts_us <= v.pts_us) {
        if (!write_sound_packet(*w, 0, sound[s])) return std::nullopt;
        ++s;
      }
    }
    if (!finish_recording_writer(std::move(*w))) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  // Best of three each, so the page cache and a neighbour's burst count less.
  double base = 1e9;
  for (int i = 0; i < 3; ++i) base = std::min(base, plain());
  fmt::print("\nrecording writers: {:.1f} MB of packets (60 s at 6000 kbps), best of 3, no fsync on either side\n", mb);
  fmt::print("{:<10} {:>10} {:>12} {:>22}\n", "writer", "MB/s", "plain MB/s", "ratio (ours / plain)");
  for (const char* name : {"w.mp4", "w.mov", "w.mkv"}) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      auto t = ours(name);
      if (!t) {
        best = -1;
        break;
      }
      best = std::min(best, *t);
    }
    if (best < 0) {
      fmt::print("{:<10} failed\n", name);
      continue;
    }
    fmt::print("{:<10} {:>10.1f} {:>12.1f} {:>22.2f}\n", name + 2, mb / best, mb / base, base / best);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20;
  bool obs = true;
  bool writer_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
    if (a == "--no-obs") obs = false;
    if (a == "--writer-only") writer_only = true;
  }
  if (!writer_only) {
    const auto o = record_ours(seconds);
    if (!o) return 1;
    fmt::print("ours: grid4 1080p30, x264 veryfast CBR 6000 kbps, {} s, Matroska\n", seconds);
    fmt::print("  cpu {:.1f} s = {:.0f} % of one core (engine and its FFmpeg children)\n", o->cpu_s, o->cpu_pct);
    fmt::print("  frames encoded {} of {} expected, skipped {}, file duration {:.3f} s\n", o->frames, o->expected,
               std::max(0L, o->expected - o->frames), o->duration_s);
    fmt::print("  of the skipped, slots the frame loop missed (composition and read-back late): {}\n", o->loop_missed);
    fmt::print("  start_output answered after {:.0f} ms (slots are counted from then)\n", o->start_ms);
    fmt::print("  peak resident memory, engine and FFmpeg children together: {:.1f} MiB\n", o->peak_mib);
    if (obs) {
      std::filesystem::path run = "../shared/tools/obs-baseline/run";
      if (const char* env = std::getenv("CORVALITH_OBS_BASELINE")) run = std::filesystem::path(env) / "run";
      const auto text = std::filesystem::exists(run)
                            ? run_text(fmt::format("{} --scene grid4 --fps 30 --seconds {} 2>/dev/null", run.string(), seconds))
                            : std::string();
      const auto cpu = field(text, "cpu_pct_one_core_window");
      const auto frames = field(text, "rec_frames");
      const auto lagged = field(text, "out_frames_lagged");
      const auto skipped = field(text, "render_skipped_frames");
      const auto rss = field(text, "rss_mib_median");
      const auto others = field(text, "other_busy_cores");
      if (!cpu || !frames) {
        fmt::print("OBS Studio: no figures from {}\n", run.string());
      } else {
        const double obs_skipped = skipped.value_or(0) + lagged.value_or(0);
        fmt::print("OBS Studio through tools/obs-baseline, same scene and settings (other load {:.2f} cores)\n",
                   others.value_or(0));
        fmt::print("  cpu {:.0f} % of one core, frames {:.0f}, skipped {:.0f} (render {:.0f} + lagged {:.0f}), rss {:.1f} MiB\n",
                   *cpu, *frames, obs_skipped, skipped.value_or(0), lagged.value_or(0), rss.value_or(0));
        fmt::print("{:<26} {:>10} {:>10} {:>8}\n", "figure", "ours", "OBS", "ratio");
        fmt::print("{:<26} {:>10.0f} {:>10.0f} {:>8.2f}\n", "cpu % of one core", o->cpu_pct, *cpu, o->cpu_pct / *cpu);
        fmt::print("{:<26} {:>10} {:>10.0f} {:>8}\n", "frames skipped", std::max(0L, o->expected - o->frames),
                   obs_skipped, "");
        fmt::print("{:<26} {:>10.1f} {:>10.1f} {:>8.2f}\n", "memory MiB (ours peak)", o->peak_mib, rss.value_or(0),
                   rss ? o->peak_mib / *rss : 0.0);
      }
    }
  }
  writer_throughput();
  return 0;
}
