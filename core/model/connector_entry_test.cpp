/*
 * Checks the state word and detail made from each kind of status, and the exact JSON text of a map
 * of entries.
 */
#include "core/model/connector_entry.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(ConnectorEntry, StateWordsAndDetails) {
  namespace cs = connector_status;
  struct Case {
    ConnectorStatus status;
    std::string_view state;
    std::optional<std::string_view> detail;
  };
  // The words are spelled out instead of taken from connector_state_name, so a changed word fails
  // here.
  const Case cases[] = {
      {cs::Connected{}, "connected", std::nullopt},
      {cs::Reconnecting{3}, "reconnecting", "Attempt 3"},
      {cs::Disconnected{"socket closed"}, "disconnected", "socket closed"},
      {cs::SignInNeeded{}, "sign_in_needed", "Sign in again to keep events coming."},
      {cs::ScopesMissing{{"chat:read"}}, "scopes_missing", "Needs more permission: reconnect it in Settings, Accounts."},
  };
  for (const auto& c : cases) {
    const auto e = connector_entry_for(c.status);
    EXPECT_EQ(e.state, c.state);
    // The expected view becomes an optional string to match the type of `detail`; the state word
    // is printed to tell which row failed.
    EXPECT_EQ(e.detail, c.detail ? std::optional<std::string>(*c.detail) : std::nullopt) << c.state;
  }
}

TEST(ConnectorEntry, MapIsWrittenSortedWithNulls) {
  std::map<std::string, ConnectorEntry> m;
  // Inserted before twitch, yet expected after it: the order comes from the map's keys.
  m["youtube"] = ConnectorEntry{"connected", ConnectorAccount{"Ann", std::nullopt, "ann", "https://y/ann"}, std::nullopt, 5};
  m["twitch"] = connector_entry_for(connector_status::Reconnecting{1});
  // Members inside each object are expected in alphabetical order too, "account" before "state",
  // although the record form lists state first.
  EXPECT_EQ(json::value_to_text(account_status_to_json(m)),
            R"({"twitch":{"account":null,"detail":"Attempt 1","last_event_at":null,"state":"reconnecting"},)"
            R"("youtube":{"account":{"avatar_url":null,"login":"ann","name":"Ann","url":"https://y/ann"},)"
            R"("detail":null,"last_event_at":5,"state":"connected"}})");
  // No entries give an empty object, not null.
  EXPECT_EQ(json::value_to_text(account_status_to_json({})), "{}");
}

}  // namespace
}  // namespace corvalith::core
