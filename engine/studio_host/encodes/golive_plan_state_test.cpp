/*
 * Checks two answers the go-live plan is built on: whether a destination has what it needs to
 * start, and how much encoding room the Studio's last report leaves. Both functions read the
 * engine's state, so the tests store the secrets, the report or the settings first and call them
 * afterwards.
 */
#include "engine/studio_host/encodes/golive_plan_state.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;
using golive::DestinationKind;

class GoLivePlanState : public testing::EngineTest {};

TEST_F(GoLivePlanState, WhoCanStart) {
  // Keys are stored under "golive_dest_" plus the destination's id. "nokey" therefore fails on its
  // missing key although its address is fine, while "srt" passes with no key stored.
  ASSERT_TRUE(engine_->secrets().set("golive_dest_keyed", "key"));
  ASSERT_TRUE(engine_->secrets().set("golive_dest_held", "key"));
  const std::map<std::string, std::string> blocked{{"held", "Twitch said no."}};
  struct Case {
    DestinationConfig d;
    bool want;
  };
  // The first two rows differ only in their id, so the refusal of "held" comes from the blocked
  // map alone. "keyed" returns with an ftp address to show that a stored key doesn't make up for
  // the scheme.
  const Case cases[] = {
      {{.id = "keyed", .kind = DestinationKind::Custom, .url = "rtmp://live.example/app"}, true},
      {{.id = "held", .kind = DestinationKind::Custom, .url = "rtmp://live.example/app"}, false},
      {{.id = "nokey", .kind = DestinationKind::Custom, .url = "rtmp://live.example/app"}, false},
      {{.id = "keyed", .kind = DestinationKind::Custom, .url = "ftp://live.example/app"}, false},
      {{.id = "nourl", .kind = DestinationKind::Custom}, false},
      {{.id = "srt", .kind = DestinationKind::Custom, .url = "srt://relay.example:9000"}, true},
      {{.id = "twitch", .kind = DestinationKind::Twitch}, false},  // not signed in
  };
  for (const auto& c : cases) {
    EXPECT_EQ(destination_can_start(*engine_, c.d, blocked), c.want) << c.d.id << " " << c.d.url.value_or("");
  }
}

TEST_F(GoLivePlanState, TheBudgetFollowsTheStudiosLastReport) {
  EXPECT_EQ(encode_budget_input(*engine_).source, golive::BudgetSource::Unknown);
  engine_->golive().output_info.set(studio::StreamOutputInfo{.os = "windows", .stream_encoder = "jim_nvenc",
                                                     .nv_major = 552, .nv_minor = 0, .extra_mpx = 12.5,
                                                     .extra_sessions = 1});
  auto config = golive_config_clone(engine_->golive());
  config.auto_quality = true;
  set_golive_config(engine_->golive(), config);
  const auto budget = encode_budget_input(*engine_);
  EXPECT_EQ(budget.source, golive::BudgetSource::NvencDefault);
  EXPECT_EQ(budget.max_sessions, 8U);
  EXPECT_TRUE(budget.reserve_session) << "auto quality keeps a session free";
  // The report's extra_mpx and extra_sessions come through as load already in use, which leaves 7
  // of the 8 sessions before the reserved one is counted.
  EXPECT_DOUBLE_EQ(budget.used_mpx_s, 12.5);
  EXPECT_EQ(budget.used_sessions, 1U);
}

}  // namespace
}  // namespace corvalith::engine
