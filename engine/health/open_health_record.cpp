#include "engine/health/open_health_record.hpp"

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

}  // namespace corvalith::engine
