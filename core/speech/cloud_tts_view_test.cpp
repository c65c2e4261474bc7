/*
 * Pins the exact JSON text of a CloudTtsView, so a renamed, dropped or reordered member fails the
 * comparison. An almost empty view comes first, then the same view with usage figures and one
 * voice.
 */
#include "core/speech/cloud_tts_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(CloudTtsView, UsageIsNullWithoutFiguresAndWholeWithThem) {
  CloudTtsView view;
  view.max_chars = 300;
  // Empty optionals are written as null and an empty list as [], so a reader finds the same
  // members every time.
  EXPECT_EQ(json::value_to_text(cloud_tts_view_to_json(view)),
            R"({"available":false,"fallback":null,"max_chars":300,"resting":false,"usage":null,"voice":null,"voices":[]})");
  view.usage = TtsUsage{.used = 10, .limit = 100, .reset_at = 1'700'000'000'000};
  view.voices.push_back({.id = "google:en-GB-A", .name = "A", .language = "en-GB", .gender = "female", .family = "Neural2"});
  const json::Value v = cloud_tts_view_to_json(view);
  EXPECT_EQ(json::value_to_text(v.at("usage")), R"({"limit":100,"reset_at":1700000000000,"used":10})");
  EXPECT_EQ(json::value_to_text(v.at("voices")),
            R"([{"family":"Neural2","gender":"female","id":"google:en-GB-A","language":"en-GB","name":"A"}])");
}

}  // namespace
}  // namespace corvalith::core
