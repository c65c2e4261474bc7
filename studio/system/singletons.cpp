/*
 * Holds process-wide state behind function-local statics, so the first caller builds each piece
 * and callers racing with it wait for the result. A request for GPU use notes its time, wakes the
 * sampler if it sleeps and returns the last stored reading. The sampler thread measures without
 * holding the lock and publishes through an atomic. The two cells share one mutex and keep their
 * first value.
 */
#include "studio/system/singletons.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/text/whitespace.hpp"
#include "studio/system/program_output.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint64_t kAskedWithinMs = 20000;
constexpr auto kSamplePeriod = std::chrono::seconds(2);
constexpr auto kAfterFailures = std::chrono::seconds(300);
constexpr int kFailuresBeforeSlowing = 3;
constexpr auto kNvidiaSmiLimit = std::chrono::seconds(5);

std::uint64_t ms_since(std::chrono::steady_clock::time_point t) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// Raised inside the static initializers below, so it counts kinds, not calls.
std::atomic<std::uint32_t> g_window_kinds{0};

struct Cells {
  std::mutex lock;
  std::optional<std::filesystem::path> matte;
  std::shared_ptr<void> ndi;
};
Cells& cells() {
  static Cells c;
  return c;
}

}  // namespace

// Stays empty when no card gives a figure, which lets measure_gpu_use tell that from a card at 0
// percent and try nvidia-smi.
std::optional<double> drm_busy_percent(const std::filesystem::path& drm) {
  std::error_code ec;
  std::optional<double> largest;
  for (std::filesystem::directory_iterator it(drm, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path() / "device" / "gpu_busy_percent");
    std::string line;
    if (!in || !std::getline(in, line)) continue;
    const auto text = base::trim(line);
    double v = 0;
    const auto [at, bad] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Written as !(v >= 0) so that a NaN is refused along with negative numbers; v < 0 would let
    // it through.
    if (bad != std::errc() || at == text.data() || !(v >= 0)) continue;
    largest = std::max(largest.value_or(0), std::min(v, 100.0));
  }
  return largest;
}

std::optional<double> measure_gpu_use() {
  if (auto drm = drm_busy_percent("/sys/class/drm")) return drm;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  // The result is the folder holding the program, so the name is appended again below.
  const auto dir = ziroraraz::find_on_path(path, "nvidia-smi");
  if (!dir) return std::nullopt;
  const auto out = program_output(*dir / "nvidia-smi", {"--query-gpu=utilization.gpu", "--format=csv,noheader,nounits"},
                                  kNvidiaSmiLimit);
  if (!out) return std::nullopt;
  const auto text = base::trim(*out);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return v;
}

// Never returns, so it needs a thread of its own.
void run_gpu_use_sampler(const std::shared_ptr<GpuUseState>& state, const GpuUseMeasure& measure) {
  int failures = 0;
  for (;;) {
    std::unique_lock lock(state->lock);
    // A request at 5000 ms is stored as 5001, so measuring goes on until 25001 ms. The starting
    // value of 1 gives a new sampler the same period before any request.
    if (state->last_asked + kAskedWithinMs >= ms_since(state->started_at)) {
      // A measurement may run nvidia-smi for up to 5 s; holding the lock meanwhile would stall
      // gpu_use_percent.
      lock.unlock();
      const auto reading = measure();
      if (reading) {
        state->reading.store(std::bit_cast<std::uint64_t>(std::clamp(*reading, 0.0, 100.0)));
        failures = 0;
      } else {
        state->reading.store(GpuUseState::kNoReading);
        ++failures;
      }
      // The third failure in a row brings the long pause, and one good reading restores 2 s.
      std::this_thread::sleep_for(failures >= kFailuresBeforeSlowing ? kAfterFailures : kSamplePeriod);
      continue;
    }
    // Drops the old figure, so the first request after a quiet spell gets nothing rather than a
    // stale value.
    state->reading.store(GpuUseState::kNoReading);
    state->sleeping = true;
    // Waiting releases the lock. The caller clears sleeping after storing last_asked under the
    // same lock, so the next pass sees the new request and measures.
    state->wake.wait(lock, [&] { return !state->sleeping; });
    failures = 0;
  }
}

std::shared_ptr<GpuUseState> gpu_use_state() {
  static const std::shared_ptr<GpuUseState> state = [] {
    auto s = std::make_shared<GpuUseState>();
    try {
      // The thread is detached and holds its own shared pointer, so the state outlives every
      // caller's copy.
      std::thread([s] {
        async::name_current_thread("corvalith-gpu-use");
        run_gpu_use_sampler(s, measure_gpu_use);
      }).detach();
    } catch (const std::system_error&) {
      // Without a thread no reading can come; the flag makes gpu_use_percent return early.
      s->failed.store(true);
    }
    return s;
  }();
  return state;
}

std::optional<double> gpu_use_percent() {
  const auto state = gpu_use_state();
  if (state->failed.load()) return std::nullopt;
  {
    std::lock_guard lock(state->lock);
    state->last_asked = 1 + ms_since(state->started_at);
    if (state->sleeping) {
      state->sleeping = false;
      state->wake.notify_all();
    }
  }
  const auto bits = state->reading.load();
  // All ones is the bit pattern of a NaN, so it can't be mistaken for a reading from 0 to 100.
  if (bits == GpuUseState::kNoReading) return std::nullopt;
  return std::bit_cast<double>(bits);
}

const WindowKind& register_preview_class() {
  static const WindowKind kind = [] {
    g_window_kinds.fetch_add(1);
    return WindowKind{"CorvalithPreview", true, false};
  }();
  return kind;
}

const WindowKind& register_projector_class() {
  static const WindowKind kind = [] {
    g_window_kinds.fetch_add(1);
    return WindowKind{"CorvalithProjector", false, true};
  }();
  return kind;
}

std::uint32_t window_kind_registrations() { return g_window_kinds.load(); }

void set_matte_model_path(std::filesystem::path path) {
  auto& c = cells();
  std::lock_guard lock(c.lock);
  if (!c.matte) c.matte = std::move(path);
}

std::optional<std::filesystem::path> matte_model_path() {
  auto& c = cells();
  std::lock_guard lock(c.lock);
  return c.matte;
}

void set_ndi_runtime(std::shared_ptr<void> runtime) {
  auto& c = cells();
  std::lock_guard lock(c.lock);
  if (!c.ndi) c.ndi = std::move(runtime);  // a later runtime is released as it goes out of scope
}

std::shared_ptr<void> ndi_runtime() {
  auto& c = cells();
  std::lock_guard lock(c.lock);
  return c.ndi;
}

}  // namespace corvalith::studio
