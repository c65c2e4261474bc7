// The StreamElements and Streamlabs pages the streamer already has in OBS
// (browser sources), with every scene item that shows one. Only reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

struct WidgetPlacement {
  std::string scene;
  std::int64_t item_id = 0;
  bool enabled = false;
  bool operator==(const WidgetPlacement&) const = default;
};
CORVALITH_JSON_RECORD(WidgetPlacement);

struct OldWidget {
  std::string source;
  std::string vendor;  // "StreamElements" or "Streamlabs"
  std::vector<WidgetPlacement> placements;
  bool operator==(const OldWidget&) const = default;
};
CORVALITH_JSON_RECORD(OldWidget);

[[nodiscard]] async::Task<ObsResult<std::vector<OldWidget>>> obs_old_widgets(const ObsClient& client);

}  // namespace corvalith::obs
