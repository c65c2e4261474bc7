/*
 * Checks the JSON shown for a queue, first empty, then with a playing alert, then with a waiting
 * one, and that saved-only data stays out of it.
 */
#include "core/alerts/playing/alert_queue_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(AlertQueueStateToJson, MembersInKeyOrderWithTheAlertNestedAndNothingOfTheSavedRecord) {
  AlertQueue q;
  EXPECT_EQ(json::value_to_text(alert_queue_state_to_json(q)),
            R"({"muted":false,"paused":false,"playing":null,"waiting":[]})");

  RenderedAlert a;
  a.alert_id = "a1";
  // The deadline and the acknowledgement are set to real values, so a leak of either would raise
  // the member count checked below.
  q.playing = Playing{a, 1000, 9000, true};
  q.paused = true;
  q.next_at = 5;
  json::Value v = alert_queue_state_to_json(q);
  EXPECT_EQ(v["waiting"], json::Value::array());
  ASSERT_EQ(v["playing"].size(), 2u);  // no deadline, no acknowledgement
  EXPECT_EQ(v["playing"]["started_at"], 1000);
  EXPECT_EQ(v["playing"]["alert"], json::to_value(a));
  EXPECT_FALSE(v.contains("next_at"));
  EXPECT_FALSE(v.contains("tuning"));

  // Put in directly, so its priority and time are exactly the ones expected.
  q.waiting.push_back(Waiting{a, -3, 777});
  v = alert_queue_state_to_json(q);
  ASSERT_EQ(v["waiting"].size(), 1u);
  EXPECT_EQ(v["waiting"][0], (json::Value{{"alert", json::to_value(a)}, {"enqueued_at", 777}, {"priority", -3}}));
}

}  // namespace
}  // namespace corvalith::core
