// The go-live configuration's changes from the page: adding and removing
// destinations, the switches of upload protection, the
// Aitum note and Auto Quality, the vertical picture and the advanced settings. Each takes the go-live lock where the
// change concerns the running session, then the engine state lock, changes a
// copy of the saved configuration and saves it whole; a refused or failed
// change leaves the saved one as it was.
//
//   auto added = co_await add_custom_destination(*engine, {.name = "Backup", .url = "rtmp://a/live", .key = k});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "golive/destination_edits.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

class Engine;

// The most destinations of the user's own servers one configuration holds.
inline constexpr std::size_t kMaxCustomDestinations = 8;

// The keychain entry of a custom destination's stream key.
[[nodiscard]] std::string destination_key_entry(std::string_view id);

// The saved configuration, its default when none was saved.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> saved_golive_config(Engine& engine);
[[nodiscard]] async::Task<EngineResult<void>> save_golive_config(Engine& engine, golive::GoLiveConfig config);

// A destination of the user's own, its members already checked.
struct NewDestination {
  std::string name;  // trimmed
  std::string url;   // as it is stored
  std::string key;   // trimmed; may be empty for a direct address
  golive::DestinationCanvas canvas = golive::DestinationCanvas::Main;
  std::optional<std::string> brand;
};

// Appends the destination (switched off while a stream is live) with its key
// in the keychain; the new destination.
[[nodiscard]] async::Task<EngineResult<golive::DestinationConfig>> add_custom_destination(Engine& engine,
                                                                                          NewDestination added);

// Takes a custom destination out with its options and its stream key.
[[nodiscard]] async::Task<EngineResult<void>> remove_destination(Engine& engine, std::string id);

[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_golive_protection(Engine& engine, bool on);
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_aitum_ok(Engine& engine, bool ok);
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_auto_quality(Engine& engine, bool on);

// Twitch's enhanced broadcasting for one destination: its main picture only.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_destination_enhanced(Engine& engine, std::string id,
                                                                                     bool on);

// Where the vertical picture comes from, and how it is cut out of the main one.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_vertical_source(Engine& engine,
                                                                                golive::VerticalSource source);
// The cut is checked first; its refusal is the first failing check's text.
[[nodiscard]] async::Task<EngineResult<golive::GoLiveConfig>> set_vertical_cut(Engine& engine, golive::CutConfig cut);

}  // namespace corvalith::engine
