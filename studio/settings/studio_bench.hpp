// The last encoder benchmark of the built-in Studio, kept so that the next
// start need not measure again on the same machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::studio {

struct PersistedStudioBench {
  std::string encoder_id;
  bool is_software = false;
  double max_mpx_s = 0;
  std::optional<std::uint32_t> max_sessions_ok;
  std::int64_t measured_at = 0;
  std::string host_sig;
  bool operator==(const PersistedStudioBench&) const = default;
};
CORVALITH_JSON_RECORD(PersistedStudioBench);

}  // namespace corvalith::studio
