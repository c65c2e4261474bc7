// The obs-websocket events: the Studio is sampled, and the differences between
// two samples become the protocol's Event messages, each built once as text
// and shared by every session that forwards it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "engine/obsws/obsws_hub.hpp"

namespace corvalith::server {

// The subscription categories ("eventIntent").
namespace obsws_category {
inline constexpr std::uint64_t kConfig = 2;
inline constexpr std::uint64_t kScenes = 4;
inline constexpr std::uint64_t kInputs = 8;
inline constexpr std::uint64_t kTransitions = 16;
inline constexpr std::uint64_t kOutputs = 64;
inline constexpr std::uint64_t kSceneItems = 128;
inline constexpr std::uint64_t kUi = 1024;
}  // namespace obsws_category

struct ObswsInputSample {
  bool muted = false;
  double volume_db = 0.0;
};

using ObswsItemKey = std::pair<std::string, std::int64_t>;  // scene name, item id

// One sample of the Studio as the events see it.
struct ObswsSnapshot {
  std::string program_scene;
  std::optional<std::string> preview_scene;
  bool studio_mode = false;
  std::vector<std::string> scenes;
  std::string current_collection;
  std::vector<std::string> collections;
  std::string current_profile;
  std::vector<std::string> profiles;
  std::string transition_name;
  std::uint32_t transition_duration_ms = 0;
  bool streaming = false;
  bool recording = false;
  bool recording_paused = false;
  std::string record_file;
  bool replay_buffer = false;
  std::optional<std::string> last_replay;
  bool virtual_camera = false;
  std::map<std::string, ObswsInputSample> inputs;
  std::map<ObswsItemKey, bool> item_enabled;
  std::map<ObswsItemKey, bool> item_locked;
};

// A sample from the Studio's state document; `all_destinations_failed`: the
// stream runs but every enabled destination has failed, so it doesn't count.
[[nodiscard]] ObswsSnapshot snapshot_from_state(const json::Value& state, bool all_destinations_failed);

[[nodiscard]] engine::ObswsEvent obsws_event_message(std::uint64_t category, std::string_view type, json::Value data);

// The events between two samples, in the order they are published.
[[nodiscard]] std::vector<engine::ObswsEvent> obsws_event_from_engine(const ObswsSnapshot& p, const ObswsSnapshot& c);

}  // namespace corvalith::server
