// The engine's side of a scene document: sources built, opened (devices on a worker,
// with a quarter second's wait for an early answer), parked, removed, and the whole
// graph applied with only what changed opened again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

// How long the caller waits for a device open's early answer.
inline constexpr std::uint64_t kDeviceOpenEarlyWaitMs = 250;
inline constexpr std::uint64_t kMostStalledOpens = 8;
inline constexpr std::uint64_t kMostStalledOpensPerDevice = 2;

// One spec made a live source under the id, or the reason it couldn't be.
[[nodiscard]] std::expected<void, EngineError> build_sources(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                                             SourceSpec spec);
// Takes the source out; a working capture is parked for a graph that brings it back.
void remove_engine_source(const std::shared_ptr<EngineShared>& shared, SourceId id);

[[nodiscard]] std::vector<std::string> apply_graph(const std::shared_ptr<EngineShared>& shared,
                                                   const json::Value& document);

}  // namespace corvalith::ziroraraz
