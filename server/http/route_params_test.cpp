/*
 * Checks the parameter readers, error builders and locality guards by calling them directly,
 * without a server. Query cases go through query_map first, so they cover splitting and decoding
 * as well as the reader. Many checks compare whole messages or hints, so a change of wording in
 * the code must be made here too.
 */
#include "server/http/route_params.hpp"

#include <gtest/gtest.h>

#include "core/design/design.hpp"
#include "store/pack/pack_error.hpp"

namespace corvalith::server {
namespace {

TEST(RouteParams, PlatformAndKindNamesAreExact) {
  EXPECT_EQ(parse_platform_param("kick"), core::Platform::Kick);
  EXPECT_EQ(parse_platform_param("Twitch").error().message,
            "\"Twitch\" isn't a platform; use twitch, youtube, kick or facebook.");
  // The two platform lists differ by one name each way: "tips" is only for alerts, and "facebook"
  // only for the general list.
  EXPECT_FALSE(parse_platform_param("tips"));
  EXPECT_EQ(parse_alert_platform_param("tips"), core::Platform::Tips);
  EXPECT_EQ(parse_alert_platform_param("facebook").error().message,
            "\"facebook\" isn't an alert platform; use twitch, youtube, kick or tips.");
  EXPECT_EQ(parse_design_kind_param("overlay").error().message,
            "kind: \"overlay\" isn't a design kind; use alert, theme, scene or widget.");
}

TEST(RouteParams, MalformedIdsAreMissingRecords) {
  EXPECT_EQ(parse_int_param("42", "quote"), 42);
  // Besides zero, a negative and plain text, the list has a number too large for 64 bits, an empty
  // id and one with a leading space, which shows that ids aren't trimmed.
  for (std::string_view bad : {"0", "-3", "abc", "99999999999999999999", "", " 4"}) {
    auto r = parse_int_param(bad, "quote");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().status, 404);
    EXPECT_EQ(r.error().message, "That quote doesn't exist.");
  }
}

TEST(RouteParams, TimesFromTheQuery) {
  const std::int64_t now = 1'700'000'000'000;
  // An empty since is an error, whereas a blank from, further down, counts as absent.
  EXPECT_FALSE(query_since_param(query_map("since="), now));
  EXPECT_EQ(*query_since_param(query_map("since=" + std::to_string(now)), now), std::optional<std::int64_t>(now));
  // since has no slack: one second ahead is refused, while query_time_param takes 59 s ahead
  // because it allows 60.
  EXPECT_FALSE(query_since_param(query_map("since=" + std::to_string(now + 1000)), now));
  EXPECT_EQ(*query_since_param(query_map(""), now), std::nullopt);
  EXPECT_EQ(*query_time_param(query_map("from=+"), "from", now), std::nullopt) << "a blank (a + in a query)";
  EXPECT_TRUE(query_time_param(query_map("from=" + std::to_string(now + 59'000)), "from", now));
  EXPECT_EQ(query_time_param(query_map("from=-1"), "from", now).error().message,
            "from: a time in Unix milliseconds, not in the future.");
  EXPECT_EQ(query_ms_param(query_map("to=-1"), "to").error().message, "to: a time in milliseconds.");
  // Empty platform and from leave their fields unset. The end lies far beyond now and still
  // passes, as history bounds are not held against the clock.
  auto h = history_query_params(query_map("platform=&from=&to=99999999999999"));
  ASSERT_TRUE(h);
  EXPECT_FALSE(h->platform);
  EXPECT_EQ(h->to, 99999999999999);
  // Names are matched with their case, and one bad parameter fails the whole query.
  EXPECT_FALSE(history_query_params(query_map("platform=Kick")));
  EXPECT_EQ(query_canvas_param(query_map("canvas=vertical")), Canvas::Vertical);
  EXPECT_EQ(query_canvas_param(query_map("")), Canvas::Main);
  EXPECT_FALSE(query_canvas_param(query_map("canvas=side")));
}

TEST(RouteParams, IdsOfRulesSuggestionsAndTipImages) {
  EXPECT_EQ(perk_rule_path("dr_0a1B"), "/rules/dr_0a1B");
  // The bare prefix is the shortest id accepted.
  EXPECT_EQ(perk_rule_path("dr_"), "/rules/dr_");
  // The three break one rule each: the prefix is in capitals, "g" is no hex digit, and 3 + 38 = 41
  // bytes is one over the limit.
  for (std::string bad : {std::string("DR_0a"), std::string("dr_0g"), "dr_" + std::string(38, 'a')}) {
    EXPECT_EQ(perk_rule_path(bad).error().code, "rule_not_found") << bad;
  }
  // 80 is the last length accepted.
  EXPECT_TRUE(check_suggestion_id(std::string(80, 'x')));
  EXPECT_FALSE(check_suggestion_id(std::string(81, 'x')));
  EXPECT_FALSE(check_suggestion_id(""));
  EXPECT_EQ(tip_image_kind("banner")->max_bytes, 3'000'000u);
  EXPECT_EQ(tip_image_kind("logo").error().hint, "Use avatar or banner.");
}

TEST(RouteParams, UploadsThatDidNotArrive) {
  // One error of each sort: 413 picks the size message, and any other status, here 400, makes the
  // answer quote the reader's text.
  const BodyError over{413, "over"};
  const BodyError cut{400, "connection reset"};
  EXPECT_EQ(pack_upload_error(over).message, "Packs can be up to 2 GB.");
  EXPECT_EQ(pack_upload_error(cut).message, "The upload didn't arrive whole: connection reset");
  EXPECT_EQ(media_upload_error(over).hint, "Compress the file or pick a shorter one.");
  EXPECT_EQ(import_upload_error(over).message, "The upload is too big: each file can be up to 10 MB.");
  EXPECT_EQ(design_upload_error(over).message, "Design files can be up to 100 MB.");
  // A pack that is too new is a 422, set apart from the 415 of a file that is damaged or no pack
  // at all.
  EXPECT_EQ(pack_import_error({store::PackError::TooNew{9}}).status, 422);
  EXPECT_EQ(pack_import_error({store::PackError::NotAPack{}}).message, "That file isn't a .corvapack.");
}

TEST(RouteParams, FeaturesUsedAtThisComputerOnly) {
  PeerAddress mapped;
  mapped.v6 = true;
  mapped.bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
  PeerAddress v6_loopback;
  v6_loopback.v6 = true;
  v6_loopback.bytes[15] = 1;
  for (const auto& peer : {PeerAddress::v4_address({127, 0, 0, 1}, 1), v6_loopback, mapped}) {
    EXPECT_TRUE(require_local_diagnostics(peer, std::nullopt)) << peer.ip_text();
  }
  const PeerAddress lan = PeerAddress::v4_address({192, 168, 1, 20}, 1);
  EXPECT_EQ(require_local_diagnostics(lan, std::nullopt).error().message,
            "Support diagnostics are only available from this computer, not over LAN.");
  EXPECT_EQ(require_local_diagnostics(std::nullopt, std::nullopt).error().message,
            "Support diagnostics require a direct local connection.");
  // The peer is loopback and is refused all the same: the remote principal outweighs the address.
  // The search is for part of the message only.
  EXPECT_NE(require_local_diagnostics(PeerAddress::v4_address({127, 0, 0, 1}, 1), RemotePrincipal{})
                .error()
                .message.find("remote access"),
            std::string::npos);
  // With no peer and no remote principal the Store guard says yes, where the diagnostics guard
  // above says no.
  EXPECT_TRUE(require_local_store_install(std::nullopt, std::nullopt));
  EXPECT_FALSE(require_local_store_install(lan, std::nullopt));
}

}  // namespace
}  // namespace corvalith::server
