// The media engine's benchmarks beside OBS Studio: finding the harness
// (tools/obs-baseline: CORVALITH_OBS_BASELINE, else ../shared/tools/obs-baseline next
// to the repository), running it with its results and temporary folders in a folder
// of the run's own (the harness's folder is read-only in CI), waiting for a quiet
// machine, and the machine's load to print beside each figure.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

#ifndef CORVALITH_REPO_DIR
#define CORVALITH_REPO_DIR "."
#endif

namespace bench {

namespace fs = std::filesystem;

// Busy and total jiffies of all CPUs; busy leaves out idle, iowait and steal, as the
// harness counts.
struct MachineTicks {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};
inline MachineTicks machine_ticks() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  std::array<std::uint64_t, 8> v{};
  stat >> cpu;
  for (auto& x : v) stat >> x;
  std::uint64_t sum = 0;
  for (auto x : v) sum += x;
  return {sum - v[3] - v[4] - v[7], sum};
}
inline double cores_busy(const MachineTicks& a, const MachineTicks& b) {
  const double total = static_cast<double>(b.total - a.total);
  return total <= 0 ? 0 : static_cast<double>(b.busy - a.busy) / total * static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN));
}

// CPU seconds of this process and of its children that have been waited for.
struct CpuMark {
  double self = 0;
  double children = 0;
};
inline CpuMark cpu_now() {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  rusage self{};
  rusage kids{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &kids);
  return {seconds(self.ru_utime) + seconds(self.ru_stime), seconds(kids.ru_utime) + seconds(kids.ru_stime)};
}

// Waits, up to `most_s`, until at most `limit` cores are busy over 2 s.
struct QuietWait {
  double busy = 0;
  double waited_s = 0;
  bool timed_out = false;
};
inline QuietWait wait_for_quiet(double limit, double most_s) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto a = machine_ticks();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double busy = cores_busy(a, machine_ticks());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (busy <= limit) return {busy, waited, false};
    if (waited > most_s) return {busy, waited, true};
    std::fprintf(stderr, "machine busy (%.1f cores > %.1f), waiting\n", busy, limit);
    std::this_thread::sleep_for(std::chrono::seconds(3));
  }
}

inline std::optional<fs::path> obs_harness() {
  fs::path dir = fs::path(CORVALITH_REPO_DIR) / ".." / "shared" / "tools" / "obs-baseline";
  if (const char* env = std::getenv("CORVALITH_OBS_BASELINE"); env != nullptr && *env != '\0') dir = env;
  if (!fs::exists(dir / "run")) return std::nullopt;
  return dir;
}

// The run's own folder: the harness's results and temporary folders, and our files.
struct Scratch {
  fs::path root;
  Scratch() {
    root = fs::temp_directory_path() / fmt::format("corvalith-bench-{}", ::getpid());
    fs::create_directories(root / "results");
    fs::create_directories(root / "tmp");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string run_text(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {};
  std::string text;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) text += buf.data();
  pclose(p);
  return text;
}

struct ObsOptions {
  std::string scene = "grid4";
  int fps = 30;
  int seconds = 20;
  std::optional<double> wait_idle;  // busy cores
  double wait_idle_max = 600;
  bool keep = false;  // the scene's pictures and collection stay in the scratch folder
  std::string tmp = "tmp";  // the harness's temporary folder, under the scratch folder
};

// One run of the harness: its JSON line, or nothing when it printed none.
inline std::optional<corvalith::json::Value> run_obs(const fs::path& harness, const Scratch& scratch,
                                                     const ObsOptions& o) {
  std::error_code ec;
  fs::create_directories(scratch.root / o.tmp, ec);
  std::string cmd = fmt::format("{} --scene {} --fps {} --seconds {} --results {} --tmpdir {}",
                                (harness / "run").string(), o.scene, o.fps, o.seconds,
                                (scratch.root / "results").string(), (scratch.root / o.tmp).string());
  if (o.wait_idle) cmd += fmt::format(" --wait-idle {} --wait-idle-max {}", *o.wait_idle, o.wait_idle_max);
  if (o.keep) cmd += " --keep";
  const auto text = run_text(cmd + " 2>/dev/null");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() != '{') continue;
    auto v = corvalith::json::parse_value(line);
    if (v && v->is_object() && v->contains("render_ms_median")) return *v;
  }
  return std::nullopt;
}

// The scene collection of a kept run, whose pictures lie beside it.
inline std::optional<fs::path> kept_collection(const Scratch& scratch, const std::string& tmp = "tmp") {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch.root / tmp, ec)) {
    const auto file = e.path() / "home" / ".config" / "obs-studio" / "basic" / "scenes" / "obsbench.json";
    if (fs::exists(file)) return file;
  }
  return std::nullopt;
}

// The picture files of a kept collection's picture sources, in its order.
inline std::vector<fs::path> scene_picture_files(const fs::path& collection) {
  std::vector<fs::path> out;
  auto v = corvalith::json::parse_value(read_text(collection));
  if (!v || !v->is_object() || !v->contains("sources") || !(*v)["sources"].is_array()) return out;
  for (const auto& s : (*v)["sources"]) {
    if (!s.is_object() || s.value("id", "") != "image_source" || !s.contains("settings")) continue;
    const auto& settings = s["settings"];
    if (settings.is_object() && settings.contains("file") && settings["file"].is_string()) {
      out.emplace_back(settings["file"].get<std::string>());
    }
  }
  return out;
}

inline double number(const corvalith::json::Value& v, const char* key, double fallback = 0) {
  if (!v.is_object() || !v.contains(key) || !v[key].is_number()) return fallback;
  return v[key].get<double>();
}


}  // namespace bench
