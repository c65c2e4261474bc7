/*
 * The tests build views and records in code, turn them into JSON and compare either single members
 * or the whole text. Whole texts pin the exact set of keys, the words for enumerators and how
 * absent values look, so a new field or a changed default shows up as a failure here. Single
 * members are compared where just one rule matters, such as null for a figure that isn't finite.
 */
#include "studio/auto_config_view.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

// The text is compact and its keys are sorted, so expected strings follow the alphabet and not the
// order of the struct's members.
std::string text_of(const json::Value& v) { return json::value_to_text(v); }

// A view with nothing set shows the defaults as well as the nulls: state "idle", mode "stream", an
// empty list of candidates and zeros for the counters.
TEST(AutoConfigView, BeforeAnyJobEveryMemberIsThereAbsentOnesNull) {
  EXPECT_EQ(text_of(job_status_to_json({})),
            R"({"applied":null,"candidates":[],"confirm_remaining_s":0,"confirmed":false,"current_label":null,)"
            R"("duration_ms":null,"elapsed_ms":0,"error":null,"estimated_total_ms":0,"first_minute_drops":0,)"
            R"("first_minute_lags":0,"job_id":null,"mode":"stream","phase":null,"picked":null,"progress_pct":0,)"
            R"("restored":null,"rollback_offered":false,"rollback_reason":null,"rollback_trigger":null,)"
            R"("state":"idle","upload_check":null,"upload_error":null,"watch_remaining_s":0})");
}

TEST(AutoConfigView, ARunningJobWritesItsWordsAndRecords) {
  // State, phase and trigger needn't fit together. Each member is written on its own, and nothing
  // in the conversion checks one against another.
  AutoConfigView view{.state = AutoConfigState::RolledBack,
                      .job_id = "j1",
                      .mode = AutoConfigMode::Record,
                      .phase = AutoConfigPhase::Discovering,
                      .rollback_trigger = RollbackTrigger::DroppedFrames,
                      .restored = AutoConfigAppliedSummary{.encoder = "x264", .fps = 30, .label = "Before"}};
  const json::Value v = job_status_to_json(view);
  EXPECT_EQ(v.at("state"), json::Value("rolled_back"));
  EXPECT_EQ(v.at("mode"), json::Value("record"));
  EXPECT_EQ(v.at("phase"), json::Value("discovering"));
  EXPECT_EQ(v.at("rollback_trigger"), json::Value("dropped_frames"));
  // A record inside an optional is written as a plain object. Its own unset members follow the
  // same rule as the view's: null for scale and video_encoder, an empty object for the settings,
  // zero for video_kbps.
  EXPECT_EQ(text_of(v.at("restored")),
            R"({"encoder":"x264","encoder_settings":{},"fps":30,"label":"Before","scale":null,)"
            R"("video_encoder":null,"video_kbps":0})");
}

TEST(AutoConfigView, UnmeasuredFiguresAreNullAndOnlyAProblemIsLeftOut) {
  // Label and family disagree here without effect, as neither is derived from the other.
  AutoConfigCandidate tested{.label = "NVENC 1080p60", .family = EncoderFamily::MediaFoundation,
                             .encode_ms_avg = std::numeric_limits<double>::quiet_NaN(), .encode_ms_p95 = 4.5};
  const json::Value c = json::to_value(tested);
  // JSON has no NaN, so the average becomes null, just like the optional loads that were never
  // set.
  EXPECT_TRUE(c.at("encode_ms_avg").is_null());
  EXPECT_TRUE(c.at("cpu_pct").is_null());
  EXPECT_TRUE(c.at("gpu_pct").is_null());
  EXPECT_TRUE(c.at("preset").is_null());
  EXPECT_EQ(c.at("family"), json::Value("media_foundation"));
  EXPECT_EQ(c.at("encode_ms_p95"), json::Value(4.5));

  AutoConfigUploadCheck check{.at = 5, .measured_by = "estimate",
                              .rows = {{.id = "tw", .name = "Twitch", .need_kbps = 6000},
                                       {.id = "yt", .name = "YouTube", .server = "a.rtmp", .delay_ms = 40,
                                        .problem = "YouTube didn't answer."}}};
  // The first row has no "problem" key at all, while its unset server and delay_ms are there as
  // null. The second row has a problem and shows the key, with need_kbps at its default of 0. The
  // verdict was not set and is still written in full, since it isn't optional.
  EXPECT_EQ(text_of(json::to_value(check)),
            R"({"at":5,"measured_by":"estimate","rows":[{"delay_ms":null,"id":"tw","name":"Twitch","need_kbps":6000,)"
            R"("server":null},{"delay_ms":40,"id":"yt","name":"YouTube","need_kbps":0,)"
            R"("problem":"YouTube didn't answer.","server":"a.rtmp"}],)"
            R"("verdict":{"fit_count":0,"fits":false,"message":"","need_kbps":0,"upload_kbps":0}})");
}

TEST(AutoConfigView, ARecommendationWritesItsScaleAsAPair) {
  AutoConfigRecommendation pick{.encoder = "hardware", .encoder_settings = {{"preset", json::Value("p5")}},
                                .limited_by = PickLimit::PlatformCap};
  EXPECT_TRUE(json::to_value(pick).at("scale").is_null());
  // The pair is width, then height, and comes out as [1280,720] with no keys of its own.
  pick.scale = std::array<std::uint32_t, 2>{1280, 720};
  // headroom_pct is a double and keeps its decimal point as 0.0, while the whole-number members
  // are written as 0.
  EXPECT_EQ(text_of(json::to_value(pick)),
            R"({"encoder":"hardware","encoder_settings":{"preset":"p5"},"fps":0,"headroom_pct":0.0,"height":0,)"
            R"("label":"","limited_by":"platform_cap","preset":null,"scale":[1280,720],"studio_encoder_id":"",)"
            R"("video_encoder":null,"video_kbps":0,"why":"","width":0})");
}

}  // namespace
}  // namespace corvalith::studio
