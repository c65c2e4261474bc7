// What OBS and its vertical plug-in streamed to before go-live pointed them at
// the local ingest, kept as short JSON texts in the secret store (they hold
// stream keys) so the user can put them back.
#pragma once

#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"
#include "obs/payload/obs_payloads.hpp"

namespace corvalith::golive {

inline constexpr std::string_view kObsBeforeEntry = "golive_obs_before";
inline constexpr std::string_view kVerticalBeforeEntry = "golive_vertical_before";

// OBS's own stream service, exactly as OBS gave it.
using StreamService = obs::StreamService;

// Both empty when the plug-in already streamed to the local ingest.
struct VerticalBefore {
  std::string server;
  std::string key;
  bool operator==(const VerticalBefore&) const = default;
};
CORVALITH_JSON_RECORD(VerticalBefore);

[[nodiscard]] json::Result<StreamService> stream_service_from_json(std::string_view text);
[[nodiscard]] std::string vertical_before_to_json(const VerticalBefore& before);
[[nodiscard]] json::Result<VerticalBefore> vertical_before_from_json(std::string_view text);

}  // namespace corvalith::golive
