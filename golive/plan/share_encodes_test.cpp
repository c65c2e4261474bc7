/*
 * Exercises the merging of encodes when the budget has room for only one. A fixture turns labelled
 * qualities into rows with their own group keys, groups them and runs the sharing step once; the
 * tests then look at how many groups remain and at what each row was told. The expected values
 * cover which quality wins, which pairs must stay apart, how partners are named and what the first
 * pass protects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golive/plan/plan_work.hpp"

namespace corvalith::golive::plan_work {
namespace {

// Keyframes, audio and flags stay at their defaults and so are equal between rows; a test that
// wants a difference sets it by hand.
EncodeQuality q(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps,
                VideoCodec codec = VideoCodec::H264) {
  return {.width = w, .height = h, .fps = fps, .kbps = kbps, .codec = codec};
}

// Destinations whose platforms already moved them off the main quality; one
// encoder session, so every merge is wanted.
struct Fixture {
  // The rows point into this input and the context points at it, so a fixture has to stay where it
  // was built. The case table below constructs its fixtures in place for that reason.
  PlanInput input;
  std::vector<Row> rows;
  Context ctx;

  Fixture(std::vector<std::pair<std::string, EncodeQuality>> wanted,
          std::vector<std::optional<PlatformLimits>> limits = {}) {
    input.main_profile = {.canvas_width = 1920, .canvas_height = 1080, .canvas_fps = 60,
                          .quality = q(1920, 1080, 60, 8000)};
    input.budget = {.max_sessions = 1, .source = BudgetSource::HwDefault};
    for (const auto& [label, quality] : wanted) {
      input.destinations.push_back({.id = label, .platform_label = label});
    }
    // A second loop, because adding a destination can move the earlier ones in memory; their
    // addresses are taken only once the list is complete.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      Row r;
      r.dest = &input.destinations[i];
      r.quality = wanted[i].second;
      // Rows with equal quality get the same key and start out in one group.
      r.key = group_key_for_quality(r.quality);
      // Limits are matched by position, and rows past the end of the list have none.
      r.limits = i < limits.size() ? limits[i] : std::nullopt;
      r.adjustable = r.mergeable = r.auto_fitted = true;
      rows.push_back(std::move(r));
    }
    ctx = {.input = &input, .main_quality = canvas_quality(input.main_profile)};
  }

  // Returns how many groups are left: 1 when everything could share. The rows keep their changes,
  // so a second call goes on from there.
  std::size_t share(bool first_pass = true) {
    auto groups = group_destinations(rows, {});
    share_to_fit(rows, groups, ctx, first_pass);
    return groups.size();
  }
};

TEST(ShareEncodesTest, TheLowerBitrateWinsAndTheMovedRowIsTold) {
  // Both directions merge at 3,000 kbps with a loss of 1,500, so Twitch already has the final
  // quality and only Kick changes.
  Fixture f({{"Kick", q(1280, 720, 30, 4500)}, {"Twitch", q(1280, 720, 30, 3000)}});
  f.rows[1].cap = DestinationCap{.summary = "Auto-fit: earlier"};
  ASSERT_EQ(f.share(), 1U);
  EXPECT_EQ(f.rows[0].quality.kbps, 3000U);
  EXPECT_TRUE(f.rows[0].shared);
  ASSERT_TRUE(f.rows[0].cap);
  EXPECT_EQ(f.rows[0].cap->summary, "Auto-fit: 720p30 · 3 Mbps");
  EXPECT_EQ(f.rows[0].cap->detail, "Shares 720p30 · 3 Mbps with Twitch to stay within your PC's encoder limit.");
  EXPECT_FALSE(f.rows[1].shared);
  EXPECT_EQ(f.rows[1].cap->summary, "Auto-fit: earlier") << "its quality didn't change";
}

TEST(ShareEncodesTest, PairsThatCantShareStayApart) {
  // Given to the first row only; one member that refuses the merged quality is enough to stop the
  // merge.
  auto no_hevc = platform_stream_limits(DestinationKind::Twitch, std::nullopt, false);
  struct Case {
    const char* what;
    Fixture fixture;
    std::size_t groups;
  };
  Case cases[] = {
      {"the smaller picture is wider", Fixture({{"A", q(1280, 720, 30, 3000)}, {"B", q(960, 960, 30, 3000)}}), 2},
      {"codecs differ",
       Fixture({{"A", q(1280, 720, 30, 3000)}, {"B", q(1280, 720, 30, 3000, VideoCodec::Hevc)}}), 2},
      {"a platform takes no HEVC",
       Fixture({{"A", q(1280, 720, 30, 3000, VideoCodec::Hevc)}, {"B", q(1280, 720, 30, 2000, VideoCodec::Hevc)}},
               {no_hevc}),
       2},
  };
  for (auto& c : cases) {
    const auto before = c.fixture.rows[0].quality;
    EXPECT_EQ(c.fixture.share(), c.groups) << c.what;
    // A refused merge must leave the row as it was, not half changed.
    EXPECT_EQ(c.fixture.rows[0].quality, before) << c.what;
  }
  Fixture cbr({{"A", q(1280, 720, 30, 3000)}, {"B", q(1280, 720, 30, 3000)}});
  cbr.rows[1].quality.flag_b = true;
  // Equal sizes and rates would otherwise give both rows one key and nothing to merge, so the
  // second gets a key of its own.
  cbr.rows[1].key = "other";
  EXPECT_EQ(cbr.share(), 1U) << "constant bitrate alone doesn't keep encodes apart";
}

TEST(ShareEncodesTest, TheOthersAreNamedInOneSentence) {
  // The three already share one encode; Twitch joins them.
  Fixture f({{"Twitch", q(1280, 720, 30, 4500)},
             {"Kick", q(1280, 720, 30, 3000)},
             {"YouTube", q(1280, 720, 30, 3000)},
             {"Facebook", q(1280, 720, 30, 3000)}});
  // The group of three needs no change at 3,000 kbps; Twitch comes down from 4,500, so its cap is
  // the one that names the others.
  ASSERT_EQ(f.share(), 1U);
  EXPECT_EQ(f.rows[0].cap->detail,
            "Shares 720p30 · 3 Mbps with Kick, YouTube, and Facebook to stay within your PC's encoder limit.");
  // With two partners the names are joined by "and" without a comma.
  Fixture three({{"Twitch", q(1280, 720, 30, 4500)}, {"Kick", q(1280, 720, 30, 3000)}, {"YouTube", q(1280, 720, 30, 3000)}});
  ASSERT_EQ(three.share(), 1U);
  EXPECT_EQ(three.rows[0].cap->detail,
            "Shares 720p30 · 3 Mbps with Kick and YouTube to stay within your PC's encoder limit.");
}

TEST(ShareEncodesTest, OnlyTheSecondPassLowersADestinationStillAtItsCanvasQuality) {
  Fixture f({{"Main", q(1920, 1080, 60, 8000)}, {"Fitted", q(1920, 1080, 60, 6000)}});
  f.rows[0].key = "main";
  // The first row equals the canvas quality and a merge would take it to 6,000 kbps, so the first
  // pass refuses and both encodes stay.
  EXPECT_EQ(f.share(true), 2U);
  EXPECT_EQ(f.rows[0].quality.kbps, 8000U);
  EXPECT_EQ(f.share(false), 1U);
  EXPECT_EQ(f.rows[0].quality.kbps, 6000U);
  // This holds only if the fitted group is the one that moves, since the key of the receiving
  // group is the one kept.
  EXPECT_EQ(f.rows[0].key, "main") << "a merge into the main encode keeps its name";
}

}  // namespace
}  // namespace corvalith::golive::plan_work
