// The health record of the stream that is live now, behind its own mutex: put
// in when the stream starts, taken out when it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/locked_value.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::engine {

class OpenHealthRecord {
 public:
  void open(store::StreamHealthRecord record) { record_.set(std::move(record)); }
  // The open record taken out; nothing when none is open.
  [[nodiscard]] std::optional<store::StreamHealthRecord> take() { return record_.exchange(std::nullopt); }
  [[nodiscard]] bool is_open() const;
  // When the open record's stream started (Unix ms).
  [[nodiscard]] std::optional<std::int64_t> started_at() const;

 private:
  LockedValue<std::optional<store::StreamHealthRecord>> record_;
};

}  // namespace corvalith::engine
