// GET /labels on the real server at 127.0.0.1, called with curl.
#include <gtest/gtest.h>

#include <string>

#include "core/labels/stream_labels.hpp"
#include "engine/clock.hpp"
#include "engine/labels/stream_labels.hpp"
#include "server/routes/core/core_routes_fixture.hpp"

namespace corvalith::server {
namespace {

// With nothing tallied the answer is an empty object; one follow is enough to bring in the zero
// counts as well, while empty texts stay out. Offsets that don't parse are refused with their
// exact sentence.
TEST_F(CoreRoutesTest, LabelValuesListEverySourceOnceOneIsNotZero) {
  const auto empty = call("GET", "/labels");
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.text, "{}") << "only zeros: nothing to show";

  core::Event follow;
  follow.kind = core::kind::Follow{core::actor_with_name(core::Platform::Twitch, "Ana")};
  follow.occurred_at = engine_->clock().now_unix_ms();
  // Tallied straight into the shared label state, so no event has to travel through the engine;
  // the event's own time serves as the current time.
  engine_->labels().guarded.update(
      [&](engine::LabelState& s) { core::tally_label_event(s.state, follow, follow.occurred_at); });
  // 900 minutes is 15 hours, and it is accepted.
  const auto shown = call("GET", "/labels?tz_offset_min=900");
  ASSERT_EQ(shown.status, 200) << shown.text;
  // Checked on the raw text, since it also fixes which key comes first.
  EXPECT_TRUE(shown.text.starts_with(R"({"alltime_bits":"0",)")) << shown.text;
  EXPECT_EQ(shown.body["latest_follower"], "Ana");
  EXPECT_EQ(shown.body["session_follows"], "1");
  EXPECT_EQ(shown.body["session_bits"], "0");
  EXPECT_FALSE(shown.body.contains("latest_tip")) << "an empty text is left out";

  const std::pair<const char*, const char*> refusals[] = {
      {"tz_offset_min=1.5", "Failed to deserialize query string: tz_offset_min: invalid digit found in string"},
      {"tz_offset_min=99999999999", "Failed to deserialize query string: tz_offset_min: number too large to fit in target type"},
      {"tz_offset_min=1&tz_offset_min=2", "Failed to deserialize query string: duplicate field `tz_offset_min`"},
  };
  for (const auto& [bad, want] : refusals) {
    const auto a = call("GET", std::string("/labels?") + bad);
    EXPECT_EQ(a.status, 400) << bad;
    EXPECT_EQ(a.text, want) << bad;
  }
}

}  // namespace
}  // namespace corvalith::server
