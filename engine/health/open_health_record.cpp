/*
 * Reads and changes the live stream's health record without letting a reference to it out: each
 * call does its whole work inside one LockedValue read or update and hands back copies.
 */
#include "engine/health/open_health_record.hpp"

#include <algorithm>

namespace corvalith::engine {

bool OpenHealthRecord::is_open() const {
  return record_.read([](const std::optional<store::StreamHealthRecord>& r) { return r.has_value(); });
}

std::optional<std::int64_t> OpenHealthRecord::started_at() const {
  return record_.read([](const std::optional<store::StreamHealthRecord>& r) -> std::optional<std::int64_t> {
    if (!r) return std::nullopt;
    return r->started_at;
  });
}

std::optional<store::StreamHealthRecord> OpenHealthRecord::join(store::StreamHealthRecord fresh,
                                                                core::Platform platform,
                                                                const std::function<bool()>& on_air) {
  return record_.update([&](std::optional<store::StreamHealthRecord>& r) -> std::optional<store::StreamHealthRecord> {
    // Asked inside the update, so no take or open of this record can slip in between the answer
    // and the change below.
    if (!on_air()) return std::nullopt;
    // A record already open wins and `fresh` is dropped; the platform then joins the open one.
    if (!r) r = std::move(fresh);
    if (std::find(r->platforms.begin(), r->platforms.end(), platform) == r->platforms.end()) {
      r->platforms.push_back(platform);
    }
    return *r;
  });
}

}  // namespace corvalith::engine
