/*
 * Checks the exact JSON of the status answer, with and without the two parts that appear only when
 * held.
 */
#include "engine/studio/studio_engine_status.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(StudioEngineStatus, RecoveryAndSafeModeAppearOnlyWhenHeld) {
  StudioEngineStatus status{.available = true};
  // The Value's text comes out with its keys in alphabetical order, not in the order of the form;
  // the three empty optionals show as null.
  EXPECT_EQ(json::value_to_text(studio_engine_status_to_json(status)),
            R"({"available":true,"detail":null,"renderer":null,"running":false,"version":null})");
  // Only the flags set here may come out true.
  status.recovered = studio::Recovered{.record = true};
  status.safe_mode = SafeModeState{.unclean_exit = true, .active = true};
  const json::Value v = studio_engine_status_to_json(status);
  EXPECT_EQ(json::value_to_text(v.at("recovered")),
            R"({"again":[],"failed":[],"live":false,"record":true,"replay":false})");
  EXPECT_EQ(json::value_to_text(v.at("safe_mode")),
            R"({"active":true,"auto_start_disabled":false,"collection_pending":false,"offer":false,)"
            R"("plugins_disabled":false,"unclean_exit":true,"vsts_disabled":false})");
}

}  // namespace
}  // namespace corvalith::engine
