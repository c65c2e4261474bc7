// One pinned moment of the moments lane, the live list of highlights the
// dashboard shows while streaming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"

namespace corvalith::engine {

struct LaneItem {
  std::string id;
  core::MomentKind kind = core::MomentKind::Manual;
  std::string title;
  std::optional<std::string> detail;
  core::Platform platform = core::Platform::Corvalith;
  std::string event_id;  // the audience event the moment came from
  std::int64_t at = 0;   // Unix ms
  bool operator==(const LaneItem&) const = default;
};
CORVALITH_JSON_RECORD(LaneItem);

}  // namespace corvalith::engine
