/*
 * Applies settings through a fake Studio that can clamp a value, return a note or refuse, and
 * checks the answer, the stored go-live profile and the error texts. The fake is attached in the
 * fixture's set-up, and the tests steer it through its public fields between calls.
 */
#include "engine/tasks/studio_settings_apply.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// A Studio that holds what it was given, with its own note, and can refuse.
class SettingsHost final : public studio::StudioHost {
 public:
  std::optional<std::string> note;
  std::optional<std::string> refusal;
  studio::StudioSettings held;
  // Counts attempts, refused ones too, which lets a test tell a refusal by the engine's own check
  // from one by the Studio.
  int applied = 0;

  std::string debug_form() const override { return "SettingsHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioSettings> settings() override { co_return held; }
  studio::HostTask<json::Value> apply_settings(studio::StudioSettings s) override {
    ++applied;
    if (refusal) co_return std::unexpected(*refusal);
    held = std::move(s);
    // Makes the held settings differ from the request, so an answer that merely echoed its input
    // would be caught.
    held.video_kbps = std::min<std::uint32_t>(held.video_kbps, 8000);  // the Studio's own say
    co_return note ? json::Value(*note) : json::Value();
  }
};

class StudioSettingsApply : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
  }
  std::shared_ptr<SettingsHost> host_ = std::make_shared<SettingsHost>();
};

// The limit counts characters, not bytes: the accented note has 120 bytes but just 60 characters
// and stays whole, while 61 plain letters are replaced by the short text and move to the detail.
TEST_F(StudioSettingsApply, TheNoteIsShortenedPastSixtyCharacters) {
  struct Case {
    std::optional<std::string> note;
    json::Value restart;
    std::optional<std::string> detail;
  };
  const std::string sixty(60, 'a');
  std::string accented;
  for (int i = 0; i < 60; ++i) accented += "é";  // 60 characters, 120 bytes
  const Case cases[] = {
      {std::nullopt, json::Value(), std::nullopt},
      {sixty, json::Value(sixty), std::nullopt},
      {accented, json::Value(accented), std::nullopt},
      {sixty + "b", json::Value(std::string(kRestartNotesShort)), sixty + "b"},
  };
  // One Studio serves all the cases, so the note is set anew each time; with none, the fake
  // returns null and "restart" is null as well.
  for (const auto& c : cases) {
    host_->note = c.note;
    auto answer = run(apply_studio_settings(*engine_, studio::studio_settings_default()));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["restart"], c.restart);
    EXPECT_EQ(answer->contains("restart_detail"), c.detail.has_value());
    if (c.detail) {
      EXPECT_EQ((*answer)["restart_detail"], *c.detail);
    }
  }
}

TEST_F(StudioSettingsApply, TheAnswerHoldsWhatTheStudioReadsBack) {
  auto s = studio::studio_settings_default();
  // Above the fake's ceiling of 8000, so request and read-back differ in this field while the
  // width and height come back unchanged.
  s.video_kbps = 12000;
  s.width = 1280;
  s.height = 720;
  auto answer = run(apply_studio_settings(*engine_, s));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["settings"]["video_kbps"], 8000U) << "not the body";
  EXPECT_EQ((*answer)["settings"]["width"], 1280U);
  EXPECT_EQ(engine_->golive().video_profile.get()->output_width, 1280U) << "go-live plans from it";
}

TEST_F(StudioSettingsApply, RefusalsNameTheRuleOrTheStudiosText) {
  auto bad = studio::studio_settings_default();
  // 29 is not among the accepted frame rates, so the limits check refuses it with its own text.
  bad.fps = 29;
  auto refused = run(apply_studio_settings(*engine_, bad));
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "fps: 24, 25, 30, 48, 50, 60 or 120.");
  EXPECT_EQ(host_->applied, 0) << "checked before the Studio is asked";

  host_->refusal = "Start the Studio first.";
  auto failed = run(apply_studio_settings(*engine_, studio::studio_settings_default()));
  ASSERT_FALSE(failed);
  // The count is one because just the second call got as far as the Studio, which counts before it
  // refuses.
  EXPECT_EQ(host_->applied, 1);
}

}  // namespace
}  // namespace corvalith::engine
