/*
 * Answers option requests, keeping recent results for kinds that list devices and passing other
 * kinds straight through. The cache lock guards just the map, while each kind's own lock is held
 * during its slow look, so one kind doesn't hold up another.
 */
#include "studio/kinds/cached_kind_options.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "studio/kinds/kind_defaults.hpp"

namespace corvalith::studio {

namespace {

constexpr std::array<std::string_view, 15> kDeviceKinds = {
    "ndi_source",          "xshm_input",          "v4l2_input",         "dshow_input",
    "screen_capture",      "window_capture",      "monitor_capture",    "av_capture_input",
    "sck_audio_capture",   "av_capture_input_v2", "pulse_input_capture", "wasapi_input_capture",
    "coreaudio_input_capture", "coreaudio_output_capture", "wasapi_process_output_capture"};

// An answer exactly 1500 ms old is already stale.
constexpr auto kFreshFor = std::chrono::milliseconds(1500);

struct CacheEntry {
  std::mutex lock;
  std::optional<std::chrono::steady_clock::time_point> computed_at;
  // An empty result is cached too, since the time above tells whether a look has taken place.
  std::optional<KindOptions> result;
};

struct Cache {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<CacheEntry>, std::less<>> entries;
};
Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

bool lists_devices(std::string_view kind) {
  return std::find(kDeviceKinds.begin(), kDeviceKinds.end(), kind) != kDeviceKinds.end();
}

std::optional<KindOptions> cached_kind_options(std::string_view kind) {
  return cached_kind_options(
      kind, [](std::string_view k) { return kind_entry(k); }, [] { return std::chrono::steady_clock::now(); });
}

std::optional<KindOptions> cached_kind_options(std::string_view kind, const KindEntryLook& look,
                                               const MonotonicClock& now) {
  if (!lists_devices(kind)) return look(kind);
  std::shared_ptr<CacheEntry> entry;
  {
    auto& c = cache();
    std::lock_guard l(c.lock);
    auto& slot = c.entries[std::string(kind)];
    if (!slot) slot = std::make_shared<CacheEntry>();
    entry = slot;
  }
  // Callers that waited here read the clock afterwards and find the answer just stored.
  std::lock_guard l(entry->lock);
  const auto t = now();
  // A clock read before the last look counts as no time passed.
  const bool fresh = entry->computed_at && (t < *entry->computed_at || t - *entry->computed_at < kFreshFor);
  if (!fresh) {
    entry->result = look(kind);
    // Read again after the look, so a look taking 2 s doesn't leave its own answer stale.
    entry->computed_at = now();
  }
  return entry->result;
}

}  // namespace corvalith::studio
