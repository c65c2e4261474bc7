/*
 * Checks the Studio reads in three states: no Studio open, a small collection, and web pages put
 * in by hand. Stages are made from collection JSON by testing::stage_of, and no test starts an
 * engine. JSON answers are compared as text, so the order of members counts as well as their
 * values.
 */
#include "studio/host/reads/studio_reads.hpp"

#include <gtest/gtest.h>

#include "studio/document/apply_state.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(StudioReads, WithoutAStudioTheReadsAnswerEmptyOrRefuse) {
  StudioState state;
  EXPECT_TRUE(search_missing_files(state).empty());
  EXPECT_TRUE(take_engine_notices(state).empty());
  EXPECT_EQ(testing::text_of(take_source_notices(state)), "[]");
  const auto devices = monitoring_devices(state);
  ASSERT_FALSE(devices);
  EXPECT_EQ(devices.error(), "Start the Studio first.");
  // The windows are the X server's (the desktop's tests open some); none is ever in front here.
  const auto apps = running_apps();
  EXPECT_TRUE(apps["front"].is_null());
  EXPECT_TRUE(apps["running"].is_array());
}

TEST(StudioReads, TheMissingFilesAndTheMonitoringChoice) {
  StudioState state;
  // The image's path is not expected to exist, so it is the one file reported; the scene names no
  // file and adds nothing.
  state.stage = testing::stage_of(R"({"sources":[
    {"id":"image_source","name":"Logo","settings":{"file":"/nowhere/logo.png"}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Logo","id":1}]}}]})");
  EXPECT_EQ(search_missing_files(state), std::vector<std::string>{"/nowhere/logo.png"});

  // The state has no settings yet, so this read takes the default branch; the second read below
  // takes the branch with a stored choice.
  auto answer = monitoring_devices(state);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(testing::text_of((*answer)["devices"][0]), R"({"id":"default","name":"Default"})");
  EXPECT_EQ(testing::text_of((*answer)["current"]), R"({"id":"default","name":"Default"})");

  state.settings = studio_settings_default();
  state.settings->monitoring = std::pair<std::string, std::string>{"Desk speakers", "alsa_output.desk"};
  answer = monitoring_devices(state);
  ASSERT_TRUE(answer);
  EXPECT_EQ(testing::text_of((*answer)["current"]), R"({"id":"alsa_output.desk","name":"Desk speakers"})");
}

TEST(StudioReads, TheWebPagesStalledFlagsAreReadNotTaken) {
  StudioState state;
  state.stage = testing::stage_of(R"({"sources":[{"id":"scene","name":"Main","settings":{"items":[]}}]})");
  EXPECT_TRUE(take_engine_notices(state).empty()) << "no engine runs yet";
  {
    // The write access lives only inside this block, so it is given back before
    // take_source_notices looks at the pages.
    auto pages = state.stage->applied->web_pages.write();
    ASSERT_TRUE(pages);
    for (const auto* name : {"Chat", "Alerts"}) {
      auto page = std::make_unique<WebPageFeeder>();
      // Only Alerts starts with its flag set, so a read that cleared flags would show up in the
      // second comparison.
      page->flag = std::make_shared<std::atomic<bool>>(std::string_view(name) == "Alerts");
      (**pages)[name] = std::move(page);
    }
    (**pages)["Starting"] = std::make_unique<WebPageFeeder>();  // no flag yet: not stalled
  }
  // The pages went in as Chat, Alerts, Starting, but the answer lists them by name.
  const std::string want = R"([{"flag":true,"name":"Alerts"},{"flag":false,"name":"Chat"},)"
                           R"({"flag":false,"name":"Starting"}])";
  EXPECT_EQ(testing::text_of(take_source_notices(state)), want);
  EXPECT_EQ(testing::text_of(take_source_notices(state)), want) << "a second read answers the same";
}

}  // namespace
}  // namespace corvalith::studio
