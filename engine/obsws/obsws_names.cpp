/*
 * Holds the obs-websocket server's tables of hotkey and request names and derives scene uuids and
 * scene list entries from names. The tables are handed out either as spans over static storage or
 * as JSON arrays built anew on each call, in table order both times. Scene entries take their uuid
 * from uuid_from_name, so nothing about a scene's identity is stored here.
 */
#include "engine/obsws/obsws_names.hpp"

#include <array>

#include "base/json/value.hpp"
#include "core/chat/term_lists.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kHotkeys[] = {
    "go_live", "end_stream", "record", "start_record", "stop_record", "pause_record", "unpause_record",
    "split_record", "chapter", "replay", "start_replay", "stop_replay", "save_replay", "virtualcam",
    "start_virtualcam", "stop_virtualcam", "studio_mode", "transition", "swap_scenes", "fade_to_black",
    "screenshot", "vertical:show_preview", "vertical:hide_preview", "vertical:toggle_preview",
    "vertical:screenshot", "performance_mode", "performance_mode_on", "performance_mode_off", "undo", "redo",
};

constexpr std::string_view kRequests[] = {
    "GetVersion", "GetStats", "GetHotkeyList", "GetSceneList", "GetCurrentProgramScene", "SetCurrentProgramScene",
    "GetCurrentPreviewScene", "SetCurrentPreviewScene", "CreateScene", "RemoveScene", "GetStudioModeEnabled",
    "SetStudioModeEnabled", "TriggerStudioModeTransition", "GetTransitionKindList", "GetCurrentSceneTransition",
    "SetCurrentSceneTransition", "SetCurrentSceneTransitionDuration", "SetCurrentSceneTransitionSettings",
    "SetTBarPosition", "GetSceneCollectionList", "SetCurrentSceneCollection", "CreateSceneCollection",
    "GetProfileList", "SetCurrentProfile", "GetInputKindList", "GetInputList", "GetInputSettings",
    "SetInputSettings", "CreateInput", "SetInputName", "GetInputMute", "SetInputMute", "ToggleInputMute",
    "GetInputVolume", "SetInputVolume", "GetInputAudioMonitorType", "SetInputAudioMonitorType",
    "GetInputAudioSyncOffset", "SetInputAudioSyncOffset", "GetInputAudioBalance", "SetInputAudioBalance",
    "GetInputAudioTracks", "SetInputAudioTracks", "GetSceneItemList", "GetSceneItemId", "CreateSceneItem",
    "RemoveSceneItem", "DuplicateSceneItem", "GetSceneItemTransform", "SetSceneItemTransform",
    "GetSceneItemEnabled", "SetSceneItemEnabled", "GetSceneItemLocked", "SetSceneItemLocked", "GetSceneItemIndex",
    "SetSceneItemIndex", "GetStreamStatus", "StartStream", "StopStream", "ToggleStream", "GetRecordStatus",
    "StartRecord", "StopRecord", "ToggleRecord", "PauseRecord", "ResumeRecord", "ToggleRecordPause",
    "SplitRecordFile", "CreateRecordChapter", "GetReplayBufferStatus", "StartReplayBuffer", "StopReplayBuffer",
    "ToggleReplayBuffer", "SaveReplayBuffer", "GetLastReplayBufferReplay", "GetVirtualCamStatus",
    "StartVirtualCam", "StopVirtualCam", "ToggleVirtualCam", "GetSourceFilterList", "GetSourceFilter",
    "CreateSourceFilter", "RemoveSourceFilter", "SetSourceFilterEnabled", "SetSourceFilterSettings",
    "SetSourceFilterIndex", "GetMediaInputStatus", "TriggerMediaInputAction", "SetMediaInputCursor",
    "GetSourceScreenshot", "SaveSourceScreenshot",
};
// Adding or removing a name stops the build until the count is changed here; the tests hold the
// same two counts and the names at certain positions, so they need the same change.
static_assert(std::size(kHotkeys) == 30);
static_assert(std::size(kRequests) == 91);

// Space is reserved on the array inside the JSON value, so the appends don't reallocate, and each
// view is copied into a string that the value owns.
json::Value names_array(std::span<const std::string_view> names) {
  json::Value out = json::Value::array();
  out.get_ref<json::Value::array_t&>().reserve(names.size());
  for (auto n : names) out.push_back(std::string(n));
  return out;
}

}  // namespace

// The span points into a table with static storage, so callers may keep it for as long as the
// program runs.
std::span<const std::string_view> obsws_hotkey_names() { return kHotkeys; }
std::span<const std::string_view> obsws_request_names() { return kRequests; }
json::Value hotkey_names_to_json() { return names_array(kHotkeys); }
json::Value request_names_to_json() { return names_array(kRequests); }

// Takes the first 16 of the digest's 32 bytes, writes them as 32 hex digits and cuts these into
// groups of 8, 4, 4, 4 and 12. As only the name goes in, renaming a scene changes its uuid, and
// equal names share one.
std::string uuid_from_name(std::string_view name) {
  constexpr char kHex[] = "0123456789abcdef";
  const auto digest = core::sha256(name);
  std::string hex;
  for (std::size_t k = 0; k < 16; ++k) {
    // The high half goes first: byte 0xba becomes "ba".
    hex += kHex[digest[k] >> 4];
    hex += kHex[digest[k] & 0xF];
  }
  // Digits 12 and 16 open the third and fourth groups, where a uuid keeps its version and variant.
  // They replace digits of the digest: for "abc" the groups cfea and 4141 become 4fea and a141.
  hex[12] = '4';
  hex[16] = 'a';
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

json::Value scene_list_entries(std::span<const std::string> names) {
  json::Value out = json::Value::array();
  // The test runs before the decrement, so the body sees size - 1 down to 0, and an empty list
  // never enters it even though k is unsigned. sceneIndex is the place in names, not in the
  // output: A, B, C come out as C with 2, B with 1, A with 0.
  for (std::size_t k = names.size(); k-- > 0;) {
    out.push_back(json::Value{{"sceneIndex", k}, {"sceneName", names[k]}, {"sceneUuid", uuid_from_name(names[k])}});
  }
  return out;
}

}  // namespace corvalith::engine
