// The health record of the stream that is live now, behind its own mutex: put
// in when the stream starts, taken out when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "engine/locked_value.hpp"
#include "core/model/platform.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::engine {

class OpenHealthRecord {
 public:
  void open(store::StreamHealthRecord record) { record_.set(std::move(record)); }
  // The open record taken out; nothing when none is open.
  [[nodiscard]] std::optional<store::StreamHealthRecord> take() { return record_.exchange(std::nullopt); }
  [[nodiscard]] bool is_open() const;
  // While `on_air()` holds (asked under this record's lock): opens `fresh`
  // unless a record is open, adds `platform` to the open record's platforms
  // once, and hands back a copy of it. Nothing when no stream is on air.
  [[nodiscard]] std::optional<store::StreamHealthRecord> join(store::StreamHealthRecord fresh, core::Platform platform,
                                                              const std::function<bool()>& on_air);
  // When the open record's stream started (Unix ms).
  [[nodiscard]] std::optional<std::int64_t> started_at() const;

 private:
  LockedValue<std::optional<store::StreamHealthRecord>> record_;
};

}  // namespace corvalith::engine
