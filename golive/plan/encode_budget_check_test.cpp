/*
 * Checks the budget verdict and the two sums behind it, sessions and megapixels a second, with a
 * 1080p60 picture as the usual unit of 124.416. The cases cover both kinds of limit, the encodes
 * that count or don't, the rounding of the figures and the replacement of planned encodes.
 */
#include "golive/plan/encode_budget_check.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvalith::golive {
namespace {

CanvasProfile canvas_1080p60() { return {.canvas_width = 1920, .canvas_height = 1080, .canvas_fps = 60}; }

// The copies share one key on purpose: without replacements, equal keys are not merged and each
// copy counts.
std::vector<BudgetEncode> full_hd(int n) {
  return std::vector<BudgetEncode>(n, BudgetEncode{.key = "g", .width = 1920, .height = 1080, .fps = 60});
}

TEST(EncodeBudgetCheckTest, StatusFollowsTheLimitAndTheSessions) {
  const EncodeBudgetInput limit{.limit_mpx_s = 250, .source = BudgetSource::HwDefault};
  // Three sessions with one held back leave two, so the third encode is the one that goes over.
  const EncodeBudgetInput sessions{.max_sessions = 3, .reserve_session = true, .source = BudgetSource::HwDefault};
  struct Case {
    EncodeBudgetInput budget;
    int encodes;
    BudgetStatus want;
    double used;
  };
  const Case cases[] = {
      {limit, 1, BudgetStatus::Ok, 124.4},
      {limit, 2, BudgetStatus::Limit, 248.8},  // above 90 % of 250
      {limit, 3, BudgetStatus::Over, 373.2},
      {sessions, 2, BudgetStatus::Ok, 248.8},  // no limit: only the sessions judge
      {sessions, 3, BudgetStatus::Over, 373.2},
      {{}, 2, BudgetStatus::Unknown, 248.8},
  };
  for (const auto& c : cases) {
    const auto got = check_encode_budget(full_hd(c.encodes), canvas_1080p60(), c.budget);
    EXPECT_EQ(got.status, c.want) << c.encodes;
    EXPECT_DOUBLE_EQ(got.used_mpx_s, c.used) << c.encodes;
    EXPECT_EQ(got.used_sessions, static_cast<std::uint32_t>(c.encodes));
  }
  EXPECT_EQ(check_encode_budget({}, canvas_1080p60(), sessions).max_sessions, 2U);
  // A lone session is not held back, or no encode could ever run.
  EXPECT_EQ(check_encode_budget({}, canvas_1080p60(), {.max_sessions = 1, .reserve_session = true}).max_sessions, 1U);
  EXPECT_FALSE(check_encode_budget({}, canvas_1080p60(), {}).limit_mpx_s);
}

TEST(EncodeBudgetCheckTest, RenditionsCountAtTheEncodesRate) {
  // The steps have no rate of their own. At the encode's 60 fps, 1280x720 gives 55.296 and 852x480
  // gives 24.5376, which makes 204.2496 in all, reported as 204.2.
  const RenditionStep steps[] = {{1280, 720, 3000}, {852, 480, 1500}};
  const BudgetEncode eb{.key = "main", .width = 1920, .height = 1080, .fps = 60, .renditions = steps};
  const auto got = check_encode_budget({&eb, 1}, canvas_1080p60(), {.limit_mpx_s = 1000, .source = BudgetSource::Bench});
  EXPECT_DOUBLE_EQ(got.used_mpx_s, 204.2);  // 124.416 + 55.296 + 24.5376
  EXPECT_EQ(got.used_sessions, 3U);
}

TEST(EncodeBudgetCheckTest, TheCanvasEncodeCountsUnlessAPlainMainGroupIsIt) {
  const EncodeBudgetInput budget{.limit_mpx_s = 1000, .count_canvas_encode = true, .source = BudgetSource::Bench};
  const BudgetEncode same{.key = "main", .width = 1920, .height = 1080, .fps = 60};
  // Has the key "main" but not the canvas size, so the canvas encode comes on top as a second
  // session.
  const BudgetEncode smaller{.key = "main", .width = 1280, .height = 720, .fps = 60};
  // Same picture as the canvas, yet the Twitch profile keeps it from standing in for the canvas
  // encode.
  BudgetEncode twitch = same;
  twitch.twitch_profile = true;
  EXPECT_EQ(check_encode_budget({&same, 1}, canvas_1080p60(), budget).used_sessions, 1U);
  const auto got = check_encode_budget({&smaller, 1}, canvas_1080p60(), budget);
  EXPECT_EQ(got.used_sessions, 2U);
  EXPECT_DOUBLE_EQ(got.used_mpx_s, 179.7);  // 55.296 + 124.416
  EXPECT_EQ(check_encode_budget({&twitch, 1}, canvas_1080p60(), budget).used_sessions, 2U);
  // With no encodes planned, the canvas encode alone takes one session.
  EXPECT_EQ(check_encode_budget({}, canvas_1080p60(), budget).used_sessions, 1U);
}

TEST(EncodeBudgetCheckTest, ASoftwareBudgetNotMeantForTheProcessorCountsOnlyWhatRunsAlready) {
  // A software encoder with a budget from NvencDefault: the three encodes would add 373.248, far
  // over 100, but they are skipped and the 10 already in use is judged alone.
  const EncodeBudgetInput budget{.limit_mpx_s = 100, .used_mpx_s = 10, .used_sessions = 1, .software_encoder = true,
                                 .source = BudgetSource::NvencDefault};
  const auto got = check_encode_budget(full_hd(3), canvas_1080p60(), budget);
  EXPECT_EQ(got.status, BudgetStatus::Ok);
  EXPECT_DOUBLE_EQ(got.used_mpx_s, 10);
  EXPECT_EQ(got.used_sessions, 1U);
}

TEST(EncodeBudgetCheckTest, FiguresAreRoundedToATenthAfterTheyAreJudged) {
  // Halves round away from zero, so 0.05 becomes 0.1 while 0.04 falls to 0.0.
  EXPECT_DOUBLE_EQ(check_encode_budget({}, canvas_1080p60(), {.used_mpx_s = 0.05}).used_mpx_s, 0.1);
  EXPECT_DOUBLE_EQ(check_encode_budget({}, canvas_1080p60(), {.used_mpx_s = 0.04}).used_mpx_s, 0.0);
  // 100.04 is over a limit of 100 though both read 100.0.
  const auto got = check_encode_budget({}, canvas_1080p60(),
                                       {.limit_mpx_s = 100, .used_mpx_s = 100.04, .source = BudgetSource::Bench});
  EXPECT_EQ(got.status, BudgetStatus::Over);
  EXPECT_DOUBLE_EQ(got.used_mpx_s, 100.0);
}

TEST(EncodeBudgetCheckTest, ReplacementsStandInForPlannedEncodesOfTheirKey) {
  const std::vector<BudgetEncode> planned{{.key = "main", .width = 1920, .height = 1080, .fps = 60},
                                          {.key = "g_x", .width = 1280, .height = 720, .fps = 30}};
  // Takes the place of the 720p30 encode with the same key: 62.208 is added, the planned 27.648 is
  // not, and the session count stays at two.
  const BudgetEncode replacement{.key = "g_x", .width = 1920, .height = 1080, .fps = 30};
  const auto got = check_encode_budget_with(planned, canvas_1080p60(), {.limit_mpx_s = 1000, .source = BudgetSource::Bench},
                                            {&replacement, 1});
  EXPECT_EQ(got.used_sessions, 2U);
  EXPECT_DOUBLE_EQ(got.used_mpx_s, 186.6);  // 62.208 + 124.416
}

}  // namespace
}  // namespace corvalith::golive
