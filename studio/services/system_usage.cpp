#include "studio/services/system_usage.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvalith::studio {

namespace {

using Clock = std::chrono::steady_clock;

struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

CpuTimes read_system_times() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  const std::uint64_t busy = user + nice + system + irq + softirq + steal;
  return {busy, busy + idle + iowait};
}

double share(CpuTimes a, CpuTimes b) {
  if (b.total <= a.total) return 0;
  return std::clamp(100.0 * static_cast<double>(b.busy - a.busy) / static_cast<double>(b.total - a.total), 0.0, 100.0);
}

// This process's processor time in clock ticks and its resident memory in bytes.
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_own() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; rest >> w;) f.push_back(w);
  if (f.size() < 22) return std::nullopt;
  const std::uint64_t ticks = std::stoull(f[11]) + std::stoull(f[12]);  // utime, stime
  const std::uint64_t rss = std::stoull(f[21]) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return std::pair{ticks, rss};
}

std::optional<std::uint32_t> u32(std::string_view s) {
  std::uint32_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool is_leading_part(const std::filesystem::path& mount, const std::filesystem::path& path) {
  auto m = mount.begin();
  auto p = path.begin();
  for (; m != mount.end(); ++m, ++p) {
    if (m->empty()) continue;  // a trailing separator
    if (p == path.end() || *m != *p) return false;
  }
  return true;
}

}  // namespace

double system_cpu_percent() {
  static std::mutex lock;
  static std::optional<Clock::time_point> at;
  static CpuTimes last;
  static double value = 0;
  std::lock_guard guard(lock);
  if (!at) {
    last = read_system_times();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto now = read_system_times();
    value = share(last, now);
    last = now;
    at = Clock::now();
  } else if (Clock::now() - *at >= std::chrono::milliseconds(200)) {
    const auto now = read_system_times();
    value = share(last, now);
    last = now;
    at = Clock::now();
  }
  return value;
}

ProcessUsage own_process_usage() {
  static std::mutex lock;
  static std::optional<Clock::time_point> at;
  static std::uint64_t refreshes = 0;
  static std::uint64_t ticks = 0;
  static ProcessUsage last;
  std::lock_guard guard(lock);
  const auto now = Clock::now();
  if (!at) {
    const auto own = read_own();
    ticks = own ? own->first : 0;
    last = {own ? own->second >> 20 : 0, 0};
    at = now;
  } else if (now - *at >= std::chrono::milliseconds(500)) {
    const auto own = read_own();
    const double seconds = std::chrono::duration<double>(now - *at).count();
    at = now;
    const auto before = refreshes;
    if (refreshes != UINT64_MAX) ++refreshes;
    if (!own) {
      last = {};
    } else {
      const auto hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
      const auto cpus = static_cast<double>(std::max<long>(1, ::sysconf(_SC_NPROCESSORS_ONLN)));
      const double used = 100.0 * static_cast<double>(own->first - ticks) / hz / seconds / cpus;
      last = {own->second >> 20, before != 0 ? std::clamp(used, 0.0, 100.0) : 0.0};
      ticks = own->first;
    }
  }
  return last;
}

std::uint64_t free_disk_space_mb(std::string_view text) {
  std::string raw(text);
  while (raw.starts_with("\\\\?\\")) raw.erase(0, 4);
  std::error_code ec;
  auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(raw, ec), ec);
  if (ec) path = raw;
  std::ifstream mounts("/proc/self/mounts");
  std::string best;
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string device, mount;
    fields >> device >> mount;
    if (mount.empty() || !is_leading_part(mount, path)) continue;
    if (mount.size() >= best.size()) best = mount;
  }
  if (best.empty()) return 0;
  struct statvfs fs {};
  if (::statvfs(best.c_str(), &fs) != 0) return 0;
  return (static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize) >> 20;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_nvidia_driver_version(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    const auto is_part = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (!is_part(text[k])) {
      ++k;
      continue;
    }
    const auto start = k;
    while (k < text.size() && is_part(text[k])) ++k;
    const auto run = text.substr(start, k - start);
    const auto dot = run.find('.');
    if (dot == std::string_view::npos) continue;
    const auto major = u32(run.substr(0, dot));
    const auto rest = run.substr(dot + 1);
    const auto minor = u32(rest.substr(0, rest.find('.')));
    if (major && minor && *major >= 300 && *major <= 9999 && *minor < 1000) return std::pair{*major, *minor};
  }
  return std::nullopt;
}

GpuUseSampler::GpuUseSampler(Measure measure) : measure_(std::move(measure)) {}

std::shared_ptr<GpuUseSampler> GpuUseSampler::start(Measure measure) {
  std::shared_ptr<GpuUseSampler> s(new GpuUseSampler(std::move(measure)));
  try {
    s->thread_ = std::thread([raw = s.get()] {
      ::pthread_setname_np(::pthread_self(), "corvalith-gpu-use");
      raw->run();
    });
  } catch (const std::system_error&) {
    s->disabled_ = true;
  }
  return s;
}

GpuUseSampler::~GpuUseSampler() {
  {
    std::lock_guard guard(lock_);
    ending_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

std::uint64_t GpuUseSampler::elapsed_ms() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - base_).count());
}

std::optional<double> GpuUseSampler::gpu_use_percent() {
  std::lock_guard guard(lock_);
  if (disabled_) return std::nullopt;
  last_request_ = elapsed_ms() + 1;
  if (sleeping_) {
    sleeping_ = false;
    wake_.notify_all();
  }
  return value_;
}

std::uint64_t GpuUseSampler::measurements() const {
  std::lock_guard guard(lock_);
  return measurements_;
}

void GpuUseSampler::run() {
  std::uint32_t attempts = 0;
  std::unique_lock guard(lock_);
  while (!ending_) {
    if (attempts != UINT32_MAX) ++attempts;
    while (!ending_ && (last_request_ == 0 || elapsed_ms() > last_request_ + 20'000)) {
      value_.reset();
      sleeping_ = true;
      wake_.wait(guard, [&] { return ending_ || !sleeping_; });
      sleeping_ = false;
      attempts = 1;
    }
    if (ending_) return;
    guard.unlock();
    const auto got = measure_();
    guard.lock();
    ++measurements_;
    std::chrono::seconds pause(2);
    if (got && std::isfinite(*got)) {
      value_ = std::clamp(*got, 0.0, 100.0);
      attempts = 0;
    } else {
      value_.reset();
      if (attempts >= 3) pause = std::chrono::seconds(300);
    }
    const auto deadline = Clock::now() + pause;
    wake_.wait_until(guard, deadline, [&] { return ending_; });
  }
}

}  // namespace corvalith::studio
