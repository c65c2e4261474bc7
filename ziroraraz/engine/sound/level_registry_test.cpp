/*
 * Checks that threads racing for one id share a single record, and that a reading's age decides
 * between its levels and silence.
 */
#include "ziroraraz/engine/sound/level_registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace corvalith::ziroraraz {
namespace {

TEST(LevelRegistry, OneRecordPerSourceWhoeverAsksFirst) {
  LevelRegistry registry;
  std::vector<std::shared_ptr<SourceLevels>> got(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so `got` needs no lock.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = source_levels(registry, 42); });
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, got[0]);
  EXPECT_EQ(registry.records.size(), 1U);
}

TEST(LevelRegistry, NeverWrittenAndStaleRecordsReadSilent) {
  LevelRegistry registry;
  auto rec = source_levels(registry, 1);
  const auto silent = read_levels(*rec, 5'000'000'000ULL);
  EXPECT_TRUE(std::isinf(silent.levels[0]) && silent.levels[0] < 0);
  rec->levels[0] = -12.0F;
  rec->flags[1] = 1;
  rec->updated = 5'000'000'000ULL;
  // 0.4 s after the write is within the 0.5 s limit; the 0.6 s used below is past it.
  const auto fresh = read_levels(*rec, 5'400'000'000ULL);
  EXPECT_EQ(fresh.levels[0], -12.0F);
  EXPECT_TRUE(fresh.flags[1]);
  EXPECT_TRUE(std::isinf(read_levels(*rec, 5'600'000'000ULL).levels[0]));
}

}  // namespace
}  // namespace corvalith::ziroraraz
