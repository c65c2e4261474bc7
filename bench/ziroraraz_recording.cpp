// Recordings of the OBS baseline's 4-item scene at 1080p30 or 1080p60, x264 veryfast
// CBR 6000 kbps to Matroska, made by the engine end to end (composed on lavapipe,
// encoded by FFmpeg children, written by our own writer) and by OBS Studio through
// tools/obs-baseline, interleaved, each run after a wait for a quiet machine, on the
// harness's own scene (its pictures and text, kept by its first run). Per run: CPU of
// the process and its children, pictures left out (gaps in the file, and the engine's
// own count), peak memory with the encoder children, and the other load on the
// machine; then the medians side by side with their ratios, where our memory goes,
// and the recording writers' throughput against a plain buffered file write.
//
//   bench_ziroraraz_recording [--fps 30|60] [--seconds S] [--pairs N] [--no-obs]
//                             [--wait-idle CORES] [--wait-idle-max S] [--writer-only]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "bench/obs_baseline.hpp"
#include "bench/ziroraraz_scenes.hpp"
#include "ziroraraz/encode/recording/recording_writer.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/gpu/vk/device.hpp"

namespace {

using namespace corvalith::ziroraraz;
namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

// Resident memory of one process from /proc: total, anonymous, file-backed (libraries),
// and its proportional share (pages shared with other processes, such as the FFmpeg
// children's libraries, divided among them), which adds up across processes.
struct Resident {
  double total = 0, anon = 0, file = 0, pss = 0;
};
Resident resident_of(const std::string& pid) {
  Resident r;
  std::FILE* f = std::fopen(fmt::format("/proc/{}/status", pid).c_str(), "r");
  if (f == nullptr) return r;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) r.total = kib / 1024;
    if (std::sscanf(line, "RssAnon: %lf", &kib) == 1) r.anon = kib / 1024;
    if (std::sscanf(line, "RssFile: %lf", &kib) == 1) r.file += kib / 1024;
    if (std::sscanf(line, "RssShmem: %lf", &kib) == 1) r.file += kib / 1024;
  }
  std::fclose(f);
  f = std::fopen(fmt::format("/proc/{}/smaps_rollup", pid).c_str(), "r");
  if (f == nullptr) return r;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "Pss: %lf", &kib) == 1) r.pss = kib / 1024;
  }
  std::fclose(f);
  return r;
}

// Our children (the FFmpeg encoders) by what they encode, as the kernel lists them.
struct Child {
  std::string pid;
  std::string role;  // "video encoder", "sound encoder", "other"
};
std::vector<Child> children() {
  std::vector<Child> out;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::FILE* f = std::fopen((task.path() / "children").c_str(), "r");
    if (f == nullptr) continue;
    long pid = 0;
    while (std::fscanf(f, "%ld", &pid) == 1) {
      auto cmd = bench::read_text(fmt::format("/proc/{}/cmdline", pid));
      std::replace(cmd.begin(), cmd.end(), '\0', ' ');
      const char* role = cmd.find("rawvideo") != std::string::npos ? "video encoder"
                         : cmd.find("f32le") != std::string::npos  ? "sound encoder"
                                                                   : "other";
      out.push_back({std::to_string(pid), role});
    }
    std::fclose(f);
  }
  return out;
}

// CPU seconds a live child has used so far.
double child_cpu_s(const std::string& pid) {
  const auto stat = bench::read_text(fmt::format("/proc/{}/stat", pid));
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long utime = 0, stime = 0;
  std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One moment of where the engine's memory is.
struct MemoryMark {
  std::string phase;
  Resident engine;
  vk::MemoryInUse card;  // what lavapipe holds for our textures and buffers
  double heap_used = 0, heap_free = 0;
  std::map<std::string, Resident> children;  // by role
};
MemoryMark mark_memory(std::string phase) {
  MemoryMark m;
  m.phase = std::move(phase);
  m.engine = resident_of("self");
  m.card = vk::memory_in_use();
  const auto heap = mallinfo2();
  m.heap_used = static_cast<double>(heap.uordblks + heap.hblkhd) / kMiB;
  m.heap_free = static_cast<double>(heap.fordblks) / kMiB;
  for (const auto& c : children()) {
    const auto r = resident_of(c.pid);
    auto& slot = m.children[c.role];
    slot.total += r.total;
    slot.anon += r.anon;
    slot.file += r.file;
    slot.pss += r.pss;
  }
  return m;
}
double children_total(const MemoryMark& m) {
  double t = 0;
  for (const auto& [role, r] : m.children) t += r.total;
  return t;
}
double children_pss(const MemoryMark& m) {
  double t = 0;
  for (const auto& [role, r] : m.children) t += r.pss;
  return t;
}

struct Ours {
  double cpu_pct = 0;
  double engine_cpu_pct = 0, video_cpu_pct = 0, sound_cpu_pct = 0;
  long frames = 0;
  long expected = 0;
  long left_out = 0;                 // pictures missing from the file's time line
  std::uint64_t engine_left_out = 0;  // the engine's own count of pictures its outputs left out
  std::uint64_t loop_missed = 0;      // frame slots the frame loop itself missed
  double duration_s = 0;
  double sound_lead_ms = 0;  // how far the sound track starts before the picture track
  double start_ms = 0;
  double peak_mib = 0;  // engine and children together, sampled 4 times a second
  double peak_pss_mib = 0;  // the same as proportional shares
  double other_cores = 0;
  double waited_s = 0;
  std::vector<MemoryMark> memory;
};

// Pictures missing in the file: each gap between two video packets longer than a
// frame and a half counts the frames that fit in it.
long gaps_in_file(const fs::path& file, int fps, long& frames, double& duration) {
  const auto text = bench::run_text("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time:format=duration "
                                    "-of csv=p=0 " + file.string());
  std::vector<double> pts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    const auto line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty()) pts.push_back(std::strtod(line.c_str(), nullptr));
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  if (pts.empty()) return 0;
  duration = pts.back();  // the format's duration is the last line
  pts.pop_back();
  std::sort(pts.begin(), pts.end());
  frames = static_cast<long>(pts.size());
  const double period = 1.0 / fps;
  long missing = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double gap = pts[i] - pts[i - 1];
    if (gap > 1.5 * period) missing += std::lround(gap / period) - 1;
  }
  return missing;
}

// How far the file's first sound starts before its first picture, in ms (negative: after).
double sound_lead_ms(const fs::path& file) {
  const auto text = bench::run_text("ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 " +
                                    file.string());
  std::optional<double> video, sound;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    const auto line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    const auto comma = line.find(',');
    if (comma != std::string::npos) {
      const double t = std::strtod(line.c_str() + comma + 1, nullptr);
      if (line.starts_with("video") && !video) video = t;
      if (line.starts_with("audio") && !sound) sound = t;
    }
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  return video && sound ? (*video - *sound) * 1000 : 0;
}

std::optional<Ours> record_ours(int fps, int seconds, const std::optional<fs::path>& collection, const fs::path& dir,
                                std::optional<double> wait_idle, double wait_idle_max) {
  Ours o;
  if (wait_idle) o.waited_s = bench::wait_for_quiet(*wait_idle, wait_idle_max).waited_s;
  o.memory.push_back(mark_memory("before the engine"));
  EngineParams params;
  params.width = 1920;
  params.height = 1080;
  params.fps = static_cast<std::uint32_t>(fps);
  VideoEncoderSettings video;
  video.rate_control = "CBR";
  video.bitrate_kbps = 6000;
  video.preset = "veryfast";
  video.profile = "high";
  video.keyframe_s = 2;
  // The harness's own pictures and text through the engine's decoders, else ours.
  auto engine = start_engine(params, video, {}, collection ? EngineServices{} : bench::bench_services());
  if (!engine) {
    fmt::print(stderr, "the engine didn't start: {}\n", engine_error_text(engine.error()));
    return std::nullopt;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  o.memory.push_back(mark_memory("engine started, no scene"));
  const auto document = collection ? bench::read_text(*collection) : bench::obs_scene_collection("grid4");
  if (const auto problems = (*engine)->apply_engine_graph(bench::parse(document)); !problems.empty()) {
    fmt::print(stderr, "the scene had {} problems\n", problems.size());
  }
  // Every source's picture on the card.
  for (int i = 0; i < 200; ++i) {
    const auto s = (*engine)->status();
    if (!s.source_list.empty() && std::ranges::all_of(s.source_list, [](const auto& e) { return e.width > 0; })) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  o.memory.push_back(mark_memory("scene on the card"));

  const auto file = dir / fmt::format("ours-{}.mkv", ::getpid());
  const auto status_start = (*engine)->status();
  const auto before = bench::cpu_now();
  const auto ticks_before = bench::machine_ticks();
  const auto wall = std::chrono::steady_clock::now();
  auto id = (*engine)->start_output({.kind = OutputTarget::Kind::Record, .path = file.string()}, {});
  if (!id) {
    fmt::print(stderr, "the recording didn't start: {}\n", engine_error_text(id.error()));
    return std::nullopt;
  }
  o.start_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  MemoryMark peak;
  const auto until = wall + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    auto m = mark_memory("recording (at the peak)");
    if (m.engine.total + children_total(m) > peak.engine.total + children_total(peak)) peak = std::move(m);
    std::this_thread::sleep_until(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(250)));
  }
  o.memory.push_back(peak);
  o.peak_mib = peak.engine.total + children_total(peak);
  o.peak_pss_mib = peak.engine.pss + children_pss(peak);
  // The children's own CPU, read while they still run; the engine's is the rest.
  double video_s = 0, sound_s = 0;
  for (const auto& c : children()) {
    (c.role == "video encoder" ? video_s : sound_s) += child_cpu_s(c.pid);
  }
  const auto status_end = (*engine)->status();
  if (auto ok = (*engine)->stop_output(*id); !ok) {
    fmt::print(stderr, "the recording didn't finish: {}\n", engine_error_text(ok.error()));
  }
  const auto after = bench::cpu_now();
  const auto ticks_after = bench::machine_ticks();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_s = (after.self - before.self) + (after.children - before.children);
  o.cpu_pct = 100.0 * cpu_s / elapsed;
  o.engine_cpu_pct = 100.0 * (after.self - before.self) / elapsed;
  o.video_cpu_pct = 100.0 * video_s / elapsed;
  o.sound_cpu_pct = 100.0 * sound_s / elapsed;
  o.other_cores = bench::cores_busy(ticks_before, ticks_after) - cpu_s / elapsed;
  o.engine_left_out = status_end.stats.encode_skipped_total - status_start.stats.encode_skipped_total;
  o.loop_missed = status_end.frames_missed_total - status_start.frames_missed_total;
  o.left_out = gaps_in_file(file, fps, o.frames, o.duration_s);
  o.sound_lead_ms = sound_lead_ms(file);
  o.expected = std::lround(o.duration_s * fps) + 1;
  engine->reset();
  // The next run starts from the memory this one gave back.
  malloc_trim(0);
  fs::remove(file);
  return o;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void print_ours(const Ours& o, int i) {
  fmt::print("ours #{}: cpu {:.0f} % of one core (engine {:.0f}, video encoder {:.0f}, sound encoder {:.0f}); "
             "{} pictures in the file of {} expected, {} left out (engine's count {}, frame loop missed {}); "
             "{:.3f} s long, sound starts {:.1f} ms before the picture, start_output {:.0f} ms; peak {:.1f} MiB with the children "
             "({:.1f} MiB proportional); other load {:.2f} cores "
             "(waited {:.0f} s for it)\n",
             i, o.cpu_pct, o.engine_cpu_pct, o.video_cpu_pct, o.sound_cpu_pct, o.frames, o.expected, o.left_out,
             o.engine_left_out, o.loop_missed, o.duration_s, o.sound_lead_ms, o.start_ms, o.peak_mib, o.peak_pss_mib, o.other_cores, o.waited_s);
}

// OBS leaves nothing out of its file (it repeats frames): its own counts say what it missed.
double obs_left_out(const corvalith::json::Value& v) {
  return bench::number(v, "render_skipped_frames") + bench::number(v, "out_frames_lagged");
}

void print_obs(const corvalith::json::Value& v, int i) {
  fmt::print("OBS  #{}: cpu {:.0f} % of one core; {:.0f} pictures in the file, {:.0f} left out (render skipped {:.0f} "
             "+ lagged {:.0f}; encoder lagged {:.0f}); rss {:.1f} MiB; other load {:.2f} cores\n",
             i, bench::number(v, "cpu_pct_one_core_window"), bench::number(v, "rec_frames"), obs_left_out(v),
             bench::number(v, "render_skipped_frames"), bench::number(v, "out_frames_lagged"),
             bench::number(v, "encoder_lagged_frames"), bench::number(v, "rss_mib_median"),
             bench::number(v, "other_busy_cores"));
}

void print_memory(const std::vector<MemoryMark>& marks) {
  fmt::print("\nwhere our memory goes (MiB; resident = anonymous + files mapped; the card's memory is lavapipe's "
             "share of the anonymous part, the heap what malloc hands out and holds)\n");
  fmt::print("{:<26} {:>9} {:>7} {:>7} {:>7} {:>9} {:>9} {:>8} {:>9} {:>8} {:>8} {:>9}\n", "phase", "resident", "anon",
             "files", "pss", "textures", "read-back", "upload", "buffers", "heap", "free", "children");
  for (const auto& m : marks) {
    fmt::print("{:<26} {:>9.1f} {:>7.1f} {:>7.1f} {:>7.1f} {:>9.1f} {:>9.1f} {:>8.1f} {:>9.1f} {:>8.1f} {:>8.1f} {:>9.1f}\n",
               m.phase, m.engine.total, m.engine.anon, m.engine.file, m.engine.pss, m.card.textures / kMiB,
               m.card.readback / kMiB, m.card.upload / kMiB, m.card.buffers / kMiB, m.heap_used, m.heap_free,
               children_total(m));
  }
  const auto& last = marks.back();
  for (const auto& [role, r] : last.children) {
    fmt::print("  {:<24} {:>9.1f} {:>7.1f} {:>7.1f} {:>7.1f}\n", role, r.total, r.anon, r.file, r.pss);
  }
}

// Packets like a 6000 kbps 1080p30 stream: a 120 KB key frame every 60 pictures,
// 22 KB between, and AAC frames of 400 bytes.
void writer_throughput(const fs::path& dir) {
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
    auto w = open_recording_writer(std::move(*file), container_kind_for_path(path),
                                   VideoTrackConfig{avcc, 1920, 1080, false}, {sc});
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
}

}  // namespace

int main(int argc, char** argv) {
  int fps = 30;
  int seconds = 20;
  int pairs = 2;
  bool obs = true;
  bool writer_only = false;
  std::optional<double> wait_idle = 3.0;
  double wait_idle_max = 900;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fps" && i + 1 < argc) fps = std::atoi(argv[++i]) == 60 ? 60 : 30;
    if (a == "--seconds" && i + 1 < argc) seconds = std::max(2, std::atoi(argv[++i]));
    if (a == "--pairs" && i + 1 < argc) pairs = std::max(1, std::atoi(argv[++i]));
    if (a == "--no-obs") obs = false;
    if (a == "--wait-idle" && i + 1 < argc) wait_idle = std::atof(argv[++i]);
    if (a == "--no-wait") wait_idle.reset();
    if (a == "--wait-idle-max" && i + 1 < argc) wait_idle_max = std::atof(argv[++i]);
    if (a == "--writer-only") writer_only = true;
  }
  bench::Scratch scratch;
  if (!writer_only) {
    const auto harness = obs ? bench::obs_harness() : std::nullopt;
    if (obs && !harness) fmt::print("OBS Studio: no harness (CORVALITH_OBS_BASELINE, or ../shared/tools/obs-baseline)\n");
    bench::ObsOptions options;
    options.fps = fps;
    options.seconds = seconds;
    options.wait_idle = wait_idle;
    options.wait_idle_max = wait_idle_max;
    std::vector<Ours> ours;
    std::vector<corvalith::json::Value> theirs;
    std::optional<fs::path> collection;
    fmt::print("grid4 1080p{}, x264 veryfast CBR 6000 kbps, {} s recordings to Matroska, interleaved with OBS\n", fps,
               seconds);
    for (int i = 0; i < pairs; ++i) {
      if (harness) {
        // The first run keeps its scene: our runs draw the same pictures and text.
        options.keep = i == 0;
        if (auto v = bench::run_obs(*harness, scratch, options)) {
          theirs.push_back(*v);
          print_obs(*v, i + 1);
        } else {
          fmt::print("OBS  #{}: no figures from the harness\n", i + 1);
        }
        if (i == 0) collection = bench::kept_collection(scratch);
      }
      if (i == 0) {
        fmt::print("the scene: {}\n", collection ? "the harness's own pictures and text (" + collection->string() + ")"
                                                 : std::string("our own copy of the harness's scene"));
      }
      auto o = record_ours(fps, seconds, collection, scratch.root, wait_idle, wait_idle_max);
      if (!o) return 1;
      print_ours(*o, i + 1);
      ours.push_back(std::move(*o));
    }
    std::vector<double> cpu, left, mem, pss, other;
    for (const auto& o : ours) {
      cpu.push_back(o.cpu_pct);
      left.push_back(static_cast<double>(std::max<long>(o.left_out, static_cast<long>(o.engine_left_out))));
      mem.push_back(o.peak_mib);
      pss.push_back(o.peak_pss_mib);
      other.push_back(o.other_cores);
    }
    fmt::print("\n{:<34} {:>10} {:>10} {:>8}\n", "median of the runs", "ours", "OBS", "ratio");
    if (!theirs.empty()) {
      std::vector<double> ocpu, oleft, omem, oother;
      for (const auto& v : theirs) {
        ocpu.push_back(bench::number(v, "cpu_pct_one_core_window"));
        oleft.push_back(obs_left_out(v));
        omem.push_back(bench::number(v, "rss_mib_median"));
        oother.push_back(bench::number(v, "other_busy_cores"));
      }
      fmt::print("{:<34} {:>10.0f} {:>10.0f} {:>8.2f}\n", "cpu % of one core", median(cpu), median(ocpu),
                 median(cpu) / std::max(median(ocpu), 1.0));
      fmt::print("{:<34} {:>10.0f} {:>10.0f} {:>8}\n", "pictures left out", median(left), median(oleft), "");
      fmt::print("{:<34} {:>10.1f} {:>10.1f} {:>8.2f}\n", "memory MiB (ours with children)", median(mem), median(omem),
                 median(mem) / std::max(median(omem), 1.0));
      fmt::print("{:<34} {:>10.1f} {:>10.1f} {:>8.2f}\n", "  the same, proportional (ours)", median(pss),
                 median(omem), median(pss) / std::max(median(omem), 1.0));
      fmt::print("{:<34} {:>10.2f} {:>10.2f} {:>8}\n", "other load, cores", median(other), median(oother), "");
    } else {
      fmt::print("{:<34} {:>10.0f}\n{:<34} {:>10.0f}\n{:<34} {:>10.1f}\n", "cpu % of one core", median(cpu),
                 "pictures left out", median(left), "memory MiB (ours with children)", median(mem));
    }
    print_memory(ours.front().memory);
  }
  writer_throughput(scratch.root);
  return 0;
}
