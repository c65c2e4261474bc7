/*
 * Pins down the list builders on small hand-made inputs, with no server or engine running.
 * Accepted entries sit next to ones that must be dropped, so an expected list shows the filtering
 * rule as well as the order. JSON results are compared as serialized text, which also fixes the
 * key order and the difference between null, empty text and an empty list.
 */
#include "server/routes/route_lists.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

// Dereferences the parse result unchecked, so it suits only literals that are valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

TEST(RouteListsTest, InputKindsAndConnectorEntries) {
  // The id 3 is dropped for being a number, 4 for being neither text nor object, and the last
  // object for having no id.
  const auto kinds = parse(R"(["a",{"id":"b"},{"id":3},4,{"name":"c"}])");
  EXPECT_EQ(input_kind_ids(&kinds), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(input_kind_ids(nullptr).empty());

  std::map<std::string, engine::AccountStatus> entries;
  // "tips" has a state but is none of the four reported platforms, so only "kick" comes out.
  entries["tips"].state = "on";
  entries["kick"].state = "error";
  entries["kick"].detail = "token";
  const auto report = connector_report_entries(entries);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].platform, core::Platform::Kick);
  EXPECT_EQ(report[0].detail, "token");
}

TEST(RouteListsTest, HeaderPairsAndSubprotocols) {
  Headers h;
  h.add("Content-Disposition", "attachment; filename=\"\xc3\xa9.csv\"");
  h.add("Content-Type", "text/csv");
  h.add("content-type", "text/plain");
  // The first content-type value wins over text/plain, the disposition is dropped for its
  // non-ASCII bytes, and retry-after has no header to copy.
  constexpr std::string_view names[] = {"content-type", "content-disposition", "retry-after"};
  EXPECT_EQ(text_header_pairs(names, h), (HeaderPairs{{"content-type", "text/csv"}}));

  Headers p;
  p.add("Sec-WebSocket-Protocol", "chat, obswebsocket.json");
  // One control byte discards the whole value, while the two commas of the next value yield three
  // empty items.
  p.add("Sec-WebSocket-Protocol", "bad\x01value");
  p.add("Sec-WebSocket-Protocol", ",,");
  p.add("Sec-WebSocket-Protocol", " \tOBSWEBSOCKET.JSON\t");
  EXPECT_EQ(requested_subprotocols(p),
            (std::vector<std::string_view>{"chat", "obswebsocket.json", "", "", "", "OBSWEBSOCKET.JSON"}));
  Headers empty;
  // A blank value still yields one empty item after trimming; only a missing header yields an
  // empty list.
  empty.add("Sec-WebSocket-Protocol", "  ");
  EXPECT_EQ(requested_subprotocols(empty), std::vector<std::string_view>{""});
  EXPECT_TRUE(requested_subprotocols(Headers{}).empty());
}

TEST(RouteListsTest, VoiceLinesAndMediaUses) {
  // Only the first bar splits a line, so the last one gives "A" and "b | c", both trimmed; the
  // blank and barless lines are skipped.
  const auto voices = parse_voice_lines("Microsoft Zira|en-US\r\n\nno bar here\nA | b | c \n");
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].id, "Microsoft Zira");
  EXPECT_EQ(voices[0].language, "en-US");
  EXPECT_EQ(voices[1].name, "A");
  EXPECT_EQ(voices[1].language, "b | c");

  core::AlertRule rule;
  rule.name = "Subs";
  core::Variation gold;
  gold.name = "Gold";
  gold.image = "m1";
  // The same media serves as picture and sound, yet the variation must be listed once.
  gold.sound = "m1";
  rule.variations = {gold};
  const std::vector<core::AlertRule> rules{rule};
  EXPECT_EQ(media_uses_in_alert_rules(rules, "m1"), std::vector<std::string>{"Subs \u2192 Gold"});
  EXPECT_TRUE(media_uses_in_alert_rules(rules, "m2").empty());
}

TEST(RouteListsTest, BenchmarkDestinations) {
  auto dest = [](std::string id, golive::DestinationKind kind, bool enabled, golive::DestinationCanvas canvas) {
    golive::DestinationConfig d;
    d.id = std::move(id);
    d.kind = kind;
    d.enabled = enabled;
    d.canvas = canvas;
    return d;
  };
  using K = golive::DestinationKind;
  using C = golive::DestinationCanvas;
  // Only "a" passes every filter below: "b" is disabled, "c" is on the vertical canvas and "d" is
  // in the assigned list.
  const std::vector<golive::DestinationConfig> all{dest("a", K::Youtube, true, C::Main), dest("b", K::Twitch, false, C::Main),
                                                   dest("c", K::Kick, true, C::Vertical), dest("d", K::Kick, true, C::Main)};
  const std::vector<std::string> assigned{"d"};
  const auto kept = main_encode_destinations(all, assigned, false);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].label, "Youtube");
  EXPECT_FALSE(kept[0].exempt);
  EXPECT_TRUE(main_encode_destinations(all, {}, true)[0].exempt);
}

TEST(RouteListsTest, OtherIdentitiesAndFilterEntries) {
  auto id = [](std::string platform, std::string user, std::string login) {
    store::ViewerIdentity v;
    v.platform = std::move(platform);
    v.user_id = std::move(user);
    v.login = std::move(login);
    return v;
  };
  // The second "1" belongs to another platform: an identity is left out only when platform and
  // user id both match.
  const std::vector<store::ViewerIdentity> rows{id("twitch", "1", "ana"), id("twitch", "2", "ana2"),
                                                id("kick", "1", "")};
  EXPECT_EQ(json::value_to_text(other_identity_entries(rows, "twitch", "1")),
            R"([{"login":"ana2","platform":"twitch"},{"login":"","platform":"kick"}])");
  EXPECT_EQ(json::value_to_text(other_identity_entries({rows.data(), 1}, "twitch", "1")), "[]");

  // Elements that aren't objects keep their index, with null names and kinds; "yes" is not a
  // boolean, so it counts as disabled.
  EXPECT_EQ(json::value_to_text(obsws_filter_entries(parse(R"([{"enabled":true,"kind":"k","name":5,"settings":{"a":1}},7,{"enabled":"yes"}])"))),
            R"([{"filterEnabled":true,"filterIndex":0,"filterKind":"k","filterName":5,"filterSettings":{}},)"
            R"({"filterEnabled":false,"filterIndex":1,"filterKind":null,"filterName":null,"filterSettings":{}},)"
            R"({"filterEnabled":false,"filterIndex":2,"filterKind":null,"filterName":null,"filterSettings":{}}])");
  EXPECT_EQ(json::value_to_text(obsws_filter_entries(parse("{}"))), "[]");
}

}  // namespace
}  // namespace corvalith::server
