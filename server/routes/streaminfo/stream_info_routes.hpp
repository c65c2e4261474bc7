// The stream-info editor's routes: what is saved and what each platform takes,
// putting one stream info on the platforms, searching a platform's categories
// and finding one name's category everywhere, and making and deleting presets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/show/stream_info.hpp"
#include "engine/streaminfo/stream_info_status.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct StreamInfoView {
  std::optional<core::HistoryEntry> last;  // the newest entry of the history
  std::vector<core::Preset> presets;
  std::vector<core::HistoryEntry> history;
  std::vector<engine::StreamInfoPlatformStatus> platforms;  // Twitch, YouTube, Kick
  bool operator==(const StreamInfoView&) const = default;
};
CORVALITH_JSON_RECORD(StreamInfoView);

// The platforms stay names here, so a wrong one is refused in the route's own words.
struct StreamInfoApplyBody {
  core::StreamInfo info;
  std::optional<std::vector<std::string>> platforms;  // none: every connected platform
  bool operator==(const StreamInfoApplyBody&) const = default;
};
CORVALITH_JSON_RECORD(StreamInfoApplyBody);

void add_stream_info_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
