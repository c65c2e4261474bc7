/*
 * Checks the speech view by searching its serialized text for members, and the monitoring names by
 * exact comparison.
 */
#include "server/routes/route_views.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

TEST(RouteViews, SpeechSettingsInTheAskedCurrency) {
  core::TtsPolicy p;
  // The three currencies have two, no and three decimals, so one fixed divisor could not satisfy
  // all the cases.
  p.min_amounts = {{500, "USD"}, {300, "JPY"}, {1500, "KWD"}};
  struct Case {
    std::string currency;
    std::string min_amount;
  };
  // Lowercase "usd" matches no stored minimum and gives 0.0, while the answer still echoes the
  // currency as it was asked.
  const Case cases[] = {{"USD", "5.0"}, {"usd", "0.0"}, {"JPY", "300.0"}, {"KWD", "1.5"}};
  for (const auto& c : cases) {
    const std::string text = json::value_to_text(tts_settings_view(p, c.currency));
    EXPECT_NE(text.find("\"min_amount\":" + c.min_amount), std::string::npos) << text;
    EXPECT_NE(text.find("\"currency\":\"" + c.currency + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"voice\":\"\""), std::string::npos) << "no voice is the empty text, never null";
  }
}

TEST(RouteViews, MonitorTypeNamesAreExact) {
  EXPECT_EQ(obs_monitoring_type_name("only_me"), "OBS_MONITORING_TYPE_MONITOR_ONLY");
  EXPECT_EQ(obs_monitoring_type_name("me_and_stream"), "OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT");
  EXPECT_EQ(obs_monitoring_type_name("ONLY_ME"), "OBS_MONITORING_TYPE_NONE");
}

}  // namespace
}  // namespace corvalith::server
