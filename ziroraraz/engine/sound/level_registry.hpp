// The meters' meeting point: one shared record of measured levels per source, which
// the mixer writes on the audio thread without a lock and the engine's level
// queries read on other threads. Every party asking for a source id gets the same
// record, whoever asks first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kSourceLevelCount = 20;
inline constexpr std::size_t kSourceLevelFlags = 4;
// A record the mixer hasn't written for this long reads as silent.
inline constexpr std::uint64_t kLevelsStaleAfterNs = 500'000'000;

struct SourceLevels {
  SourceLevels();
  std::array<std::atomic<float>, kSourceLevelCount> levels;  // dB; minus infinity is silence
  std::atomic<std::uint64_t> updated{0};                     // engine clock of the last write; 0 never
  std::array<std::atomic<std::uint8_t>, kSourceLevelFlags> flags{};
};

struct LevelRegistry {
  std::shared_mutex lock;
  std::unordered_map<SourceId, std::shared_ptr<SourceLevels>> records;
};

[[nodiscard]] std::shared_ptr<SourceLevels> source_levels(LevelRegistry& registry, SourceId id);

// What the level readers give: the first six levels and two flags, or silence when
// the record is stale at `now`.
struct LevelReading {
  std::array<float, 6> levels{};
  std::array<bool, 2> flags{};
};
[[nodiscard]] LevelReading read_levels(const SourceLevels& record, std::uint64_t now);

}  // namespace corvalith::ziroraraz
