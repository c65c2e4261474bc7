// The Studio's engine start hands the media engine the Studio's own services.
#include "studio/own_engine/own_engine.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"

namespace corvalith::studio {
namespace {

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":0,"items":[]}}]})";

TEST(OwnEngine, TheStartRegistersTheStrongNoiseRemoval) {
  // Each test runs in a process of its own: nothing registered it before.
  ASSERT_FALSE(ziroraraz::strong_noise_removal_factory_installed());
  auto stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
  ASSERT_TRUE(running_engine(*stage));
  EXPECT_TRUE(ziroraraz::strong_noise_removal_factory_installed());
}

}  // namespace
}  // namespace corvalith::studio
