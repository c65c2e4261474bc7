// The engine's side of a scene document: sources built, opened (devices on a worker,
// with a quarter second's wait for an early answer), parked, removed, and the whole
// graph applied with only what changed opened again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/graph/engine_graph.hpp"

namespace corvalith::ziroraraz {

// How long the caller waits for a device open's early answer.
inline constexpr std::uint64_t kDeviceOpenEarlyWaitMs = 250;
inline constexpr std::uint64_t kMostStalledOpens = 8;
inline constexpr std::uint64_t kMostStalledOpensPerDevice = 2;

// Hands a feed's queued sound to the sound pump under the source's id, replacing what
// that id had there; called with the engine lock held (the send never waits).
void pump_source_sound(EngineShared& shared, SourceId id, const std::shared_ptr<PictureFeed>& feed);

// One spec made a live source under the id, or the reason it couldn't be.
[[nodiscard]] std::expected<void, EngineError> build_sources(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                                             SourceSpec spec);
// Takes the source out; a working capture is parked for a graph that brings it back.
void remove_engine_source(const std::shared_ptr<EngineShared>& shared, SourceId id);

// The document read against the specs of the sources the engine runs.
// What of a graph decides whether a later document can be applied in place.
[[nodiscard]] GraphSignature graph_signature(const EngineGraph& graph);
[[nodiscard]] EngineGraph read_engine_graph(const EngineShared& shared, const json::Value& document,
                                            const std::map<std::string, SourceSpec>& known);
// A graph scene's items with the graph's source keys made the engine's ids.
[[nodiscard]] std::vector<SceneItem> scene_items_from_graph(const GraphScene& scene,
                                                            const std::function<SourceId(SourceId)>& map_key);
void rewrite_sidechain_keys(std::vector<AudioEffect>& effects, const std::function<SourceId(SourceId)>& map_key);

[[nodiscard]] std::vector<std::string> apply_graph(const std::shared_ptr<EngineShared>& shared,
                                                   const json::Value& document);

}  // namespace corvalith::ziroraraz
