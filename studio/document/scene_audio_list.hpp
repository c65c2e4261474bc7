// The sound sources of one scene for the page's mixer: the global devices that
// play everywhere on the scene's canvas first, then every source with sound met
// walking the scene's items from the last to the first, into nested scenes and
// groups (five scenes deep at most, never round a loop). Read only.
#pragma once

#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/audio_channel_view.hpp"
#include "studio/document/stage.hpp"
#include "studio/document/stage_error.hpp"

namespace corvalith::studio {

// Each entry with every member the source audio edit sets; on the vertical
// canvas its level and mute are the vertical mix's.
[[nodiscard]] StageResult<json::Value> scene_audio_list(Stage& stage, std::string_view scene, bool vertical);

// One entry: name, kind, channel, volume_db, muted, monitor, balance, sync_ms, mono,
// tracks, active, push_to_talk(_ms), push_to_mute(_ms), mic, shown, vertical_linked,
// global_main, global_vertical.
[[nodiscard]] json::Value audio_entry_to_json(const AudioChannelView& view, bool shown);

}  // namespace corvalith::studio
