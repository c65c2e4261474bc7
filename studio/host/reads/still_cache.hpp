// Recent picker stills, kept for the pickers that ask again while the user looks:
// one map behind one lock, held for a single lookup, insertion or removal and never
// across a wait. A display or window still is kept per width; a device still per
// device, checked to be still plugged in before it is answered again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "studio/host/reads/still_request.hpp"

namespace corvalith::studio {

namespace still_key {
struct Display {
  std::uint32_t id = 0;
  std::uint32_t width = 0;
  friend auto operator<=>(const Display&, const Display&) = default;
};
struct Window {
  std::uint32_t id = 0;
  std::uint32_t width = 0;
  friend auto operator<=>(const Window&, const Window&) = default;
};
struct Device {
  std::string value;
  friend auto operator<=>(const Device&, const Device&) = default;
};
}  // namespace still_key
using StillKey = std::variant<still_key::Display, still_key::Window, still_key::Device>;

[[nodiscard]] StillKey still_key_of(const StillRequest& request);

using StillClock = std::chrono::steady_clock;
// How long a still is answered again without a new look; "fresh" asks for one anyway.
inline constexpr auto kStillReuse = std::chrono::seconds(15);

struct StillEntry {
  json::Value answer;
  StillClock::time_point made;
};

struct StillCache {
  std::mutex lock;
  std::map<StillKey, StillEntry> entries;  // under lock
};

void keep_still(StillCache& cache, StillKey key, json::Value answer, StillClock::time_point now);
void drop_still(StillCache& cache, const StillKey& key);
// The entry when it is younger than the reuse time; an older one is removed.
[[nodiscard]] std::optional<json::Value> look_up_still(StillCache& cache, const StillKey& key,
                                                       StillClock::time_point now);

// Whether a device a still was taken of is still there; called on a blocking worker.
using DeviceListed = std::function<bool(const std::string& device)>;

// A cached still or nothing. A device entry is answered only while its device is
// listed: a device that went (or a listing that failed) drops the entry.
[[nodiscard]] async::Task<std::optional<json::Value>> cached_still(std::shared_ptr<StillCache> cache, StillKey key,
                                                                   DeviceListed listed, StillClock::time_point now);

}  // namespace corvalith::studio
