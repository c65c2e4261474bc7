/*
 * Pins how Twitch's JSON turns into engine values, with fixed inputs and no network. The first two
 * tests send payload text through `map`, which parses it and calls `event_from_notification` with
 * a fixed id, time and emote host, so the whole event can be predicted. The remaining tests call
 * the smaller readers directly: URL building, viewer count, ingest choice, chat settings, follow
 * backfill and timestamps. Much of what they fix is the fallback for missing, mistyped or
 * out-of-range members, so a changed default shows up here first.
 */
#include "twitch/notifications.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "twitch/answer_readers.hpp"
#include "twitch/helix_calls.hpp"

namespace corvalith::twitch {
namespace {

// Dereferences the parse result unchecked, so the text passed in has to be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

// The written kind without its null members, to compare with a short text.
json::Value without_nulls(json::Value v) {
  // Nulls are dropped from objects at any depth, since kept members are cleaned recursively before
  // being stored.
  if (v.is_object()) {
    json::Value out = json::Value::object();
    for (auto& [k, m] : v.items()) {
      if (!m.is_null()) out[k] = without_nulls(m);
    }
    return out;
  }
  if (v.is_array()) {
    // A null inside an array stays where it is, so positions in lists such as poll counts are
    // still compared.
    for (auto& m : v) m = without_nulls(m);
  }
  return v;
}

// The default id "m-1" and the time 1000 are recognisable values: a test that sees them in the
// event knows they came from the notification and not from the payload.
core::Event map(std::string_view type, std::string_view event, std::string_view id = "m-1") {
  return event_from_notification(type, id, parse(event), 1000, "https://emotes");
}

// Each notification, its kind as the event log writes it, and its source id.
TEST(EventFromNotification, MapsEverySubscribedTypeWithItsDefaults) {
  // `kind_json` is the expected kind with its null members left out, because the actual kind goes
  // through `without_nulls` before the comparison.
  struct Case {
    std::string_view type;
    std::string_view event;
    std::string_view kind_json;
  };
  // Fallbacks differ by member. A missing user_id makes the actor anonymous, and an empty
  // user_name falls back to the login. `is_anonymous` wins over a given name, and bits sent as a
  // string read as 0. `is_prime` wins over tier "1000". Numbers too big for 32 bits are handled
  // per field: a gift total of 4294967296 becomes 1, raid viewers of 5000000000 are capped at
  // 4294967295, and ad seconds of 5000000000 become 0. A malformed poll choice or a negative vote
  // counts as 0 but keeps its place, giving [3,0,0]. A null payload makes even a subscribed type
  // `unknown`.
  const Case cases[] = {
      {"channel.follow", R"({"user_id":"123","user_login":"alice","user_name":"Alice"})",
       R"({"type":"follow","actor":{"platform":"twitch","id":"123","login":"alice","display_name":"Alice","roles":0,"badges":[],"anonymous":false}})"},
      {"channel.follow", R"({"user_login":"bob","user_name":""})",
       R"({"type":"follow","actor":{"platform":"twitch","login":"bob","display_name":"bob","roles":0,"badges":[],"anonymous":true}})"},
      {"channel.cheer", R"({"is_anonymous":true,"user_name":"X","bits":"100"})",
       R"({"type":"platform_gift","actor":{"platform":"twitch","login":"anonymous","display_name":"Anonymous","roles":0,"badges":[],"anonymous":true},"value":{"unit":"bits","amount":0}})"},
      {"channel.subscribe", R"({"user_id":"1","user_name":"A","tier":"1000","is_prime":true,"is_gift":true})",
       R"({"type":"subscription","actor":{"platform":"twitch","id":"1","display_name":"A","roles":0,"badges":[],"anonymous":false},"tier":{"type":"prime"},"months":1,"gifted_by":{"platform":"twitch","login":"anonymous","display_name":"Anonymous","roles":0,"badges":[],"anonymous":true}})"},
      {"channel.subscription.gift", R"({"user_id":"1","user_name":"A","tier":"2000","total":4294967296})",
       R"({"type":"gift_batch","gifter":{"platform":"twitch","id":"1","display_name":"A","roles":0,"badges":[],"anonymous":false},"tier":{"type":"tier2"},"count":1})"},
      {"channel.raid", R"({"from_broadcaster_user_id":"9","from_broadcaster_user_name":"R","viewers":5000000000})",
       R"({"type":"raid","from":{"platform":"twitch","id":"9","display_name":"R","roles":0,"badges":[],"anonymous":false},"viewers":4294967295})"},
      {"channel.ad_break.begin", R"({"duration_seconds":5000000000})", R"({"type":"ad_break","seconds":0})"},
      {"channel.channel_points_custom_reward_redemption.add", R"({"user_id":"1","user_name":"A","user_input":""})",
       R"({"type":"reward_redemption","actor":{"platform":"twitch","id":"1","display_name":"A","roles":0,"badges":[],"anonymous":false},"reward":"a reward","cost":0})"},
      {"channel.ban", R"({"user_id":"1","user_name":"A","reason":""})",
       R"({"type":"ban","target":{"platform":"twitch","id":"1","display_name":"A","roles":0,"badges":[],"anonymous":false}})"},
      {"channel.poll.progress", R"({"id":"p","choices":[{"votes":3},"x",{"votes":-1}],"status":"active"})",
       R"({"type":"native_poll","poll_id":"p","counts":[3,0,0],"ended":false})"},
      {"channel.poll.begin", R"({"id":"p","status":"archived"})", R"({"type":"native_poll","poll_id":"p","counts":[],"ended":true})"},
      {"channel.poll.end", "null", R"({"type":"unknown","name":"channel.poll.end"})"},
      {"stream.online", R"({"type":"live"})", R"({"type":"stream_online"})"},
      {"", "{}", R"({"type":"unknown","name":""})"},
  };
  for (const auto& c : cases) {
    const auto e = map(c.type, c.event);
    // The expected text is parsed and written again by the same writer as the actual kind, so
    // spacing in the literals above has no effect.
    EXPECT_EQ(json::value_to_text(without_nulls(json::to_value(e.kind))), json::value_to_text(parse(c.kind_json)))
        << c.type << " " << c.event;
    EXPECT_EQ(e.source_id, "m-1");
    EXPECT_EQ(e.occurred_at, 1000);
  }
  // An unlisted type keeps its payload in `raw`, while a subscribed type given an empty object
  // does not.
  EXPECT_TRUE(map("channel.new.thing", R"({"a":1})").raw.has_value());
  EXPECT_FALSE(map("channel.poll.end", "{}").raw.has_value());
}

TEST(EventFromNotification, ChatMessagesCarryBadgesRolesEmotesAndTheirOwnId) {
  // A message shared from another channel: the source broadcaster 200 differs from the receiving
  // broadcaster 100, so the event names channel 200. The payload's own message_id "msg-9" replaces
  // the notification id "m-1". The empty parent_message_id comes through as empty text.
  const std::string_view chat = R"({
    "broadcaster_user_id":"100","source_broadcaster_user_id":"200","source_broadcaster_user_name":"Other",
    "chatter_user_id":"7","chatter_user_login":"c","chatter_user_name":"C","color":"#FF0000","message_id":"msg-9",
    "badges":[{"set_id":"broadcaster","id":"1"},{"set_id":"subscriber","id":"12","info":"12"},{"set_id":"founder","id":"0"}],
    "message":{"text":"hi Kappa @bob","fragments":[{"type":"text","text":"hi "},
      {"type":"emote","text":"Kappa","emote":{"id":"25","format":["static","animated"]}},
      {"type":"mention","text":"@bob"}]},
    "reply":{"parent_message_id":""}})";
  const auto e = map("channel.chat.message", chat);
  EXPECT_EQ(e.source_id, "msg-9");
  ASSERT_TRUE(e.channel);
  EXPECT_EQ(e.channel->id, "200");
  EXPECT_EQ(e.channel->name, "Other");
  const auto& m = std::get<core::kind::ChatMessage>(e.kind);
  EXPECT_EQ(m.actor.roles, 41);
  EXPECT_EQ(m.actor.badges.size(), 3u);
  EXPECT_EQ(m.actor.color, "#FF0000");
  EXPECT_EQ(m.reply_to, "");
  // Stops the test here on a wrong count, because the next lines index into the fragments.
  ASSERT_EQ(m.content.fragments.size(), 3u);
  // The emote offers both static and animated formats and the animated one is chosen. The host is
  // the one `map` passes in, not the default.
  EXPECT_EQ(std::get<core::fragment::Emote>(m.content.fragments[1]).url, "https://emotes/emoticons/v2/25/animated/dark/2.0");
  // This mention fragment has no user details, so the login is taken from its text with the "@"
  // still on it.
  EXPECT_EQ(std::get<core::fragment::Mention>(m.content.fragments[2]).login, "@bob");
  // Same broadcaster, no own id, no fragments: no channel, the notification's id, one text fragment.
  const auto plain = map("channel.chat.message",
                         R"({"broadcaster_user_id":"1","source_broadcaster_user_id":"1","message_id":"","message":{"text":"yo","fragments":[]}})");
  EXPECT_FALSE(plain.channel);
  EXPECT_EQ(plain.source_id, "m-1");
  EXPECT_EQ(std::get<core::kind::ChatMessage>(plain.kind).content.fragments.size(), 1u);
}

TEST(TwitchReaders, KeepaliveViewersIngestAndChatModes) {
  // The parameter is joined with "?" when the URL has no query and with "&" when it has one. A
  // keepalive value already in the URL is kept, so 10 is not replaced by 30.
  EXPECT_EQ(with_keepalive_param("wss://h/ws"), "wss://h/ws?keepalive_timeout_seconds=30");
  EXPECT_EQ(with_keepalive_param("wss://h/ws?a=1"), "wss://h/ws?a=1&keepalive_timeout_seconds=30");
  EXPECT_EQ(with_keepalive_param("wss://h/ws?keepalive_timeout_seconds=10"), "wss://h/ws?keepalive_timeout_seconds=10");
  // The entry whose type is not "live" and the live entry with a negative count are both passed
  // over, which leaves 42. An empty list gives no value instead of 0.
  EXPECT_EQ(live_viewer_count(parse(R"({"data":[{"type":"","viewer_count":1},{"type":"live","viewer_count":-1},{"type":"live","viewer_count":42}]})")), 42u);
  EXPECT_EQ(live_viewer_count(parse(R"({"data":[]})")), std::nullopt);
  // The first three entries are rejected in turn: availability 0, a name marked deprecated, and a
  // URL that is plain rtmp despite its member name. The fourth is accepted with a fractional
  // availability; its outer spaces, the stream key placeholder and the doubled slash before it are
  // removed.
  const auto directory = parse(R"json({"ingests":[
      {"availability":0,"url_template_secure":"rtmps://a/app/{stream_key}"},
      {"name":"X (DEPRECATED)","url_template_secure":"rtmps://b/app/{stream_key}"},
      {"url_template_secure":"rtmp://c/app/{stream_key}"},
      {"availability":1.5,"url_template_secure":" rtmps://d.example:443/app//{stream_key} "}]})json");
  EXPECT_EQ(pick_ingest_base(directory), "rtmps://d.example:443/app");
  EXPECT_EQ(pick_ingest_base(parse(R"({"ingests":"no"})")), std::nullopt);
  using core::ChatMode;
  // A slow-mode wait of 1 is raised to 3 and a missing one becomes 10. Turning the mode off leaves
  // the wait out, even when 500 is given. A followers-only duration of 200000 is lowered to
  // 129600.
  EXPECT_EQ(json::value_to_text(chat_settings_body({ChatMode::Slow, true, 1})), R"({"slow_mode":true,"slow_mode_wait_time":3})");
  EXPECT_EQ(json::value_to_text(chat_settings_body({ChatMode::Slow, true, std::nullopt})), R"({"slow_mode":true,"slow_mode_wait_time":10})");
  EXPECT_EQ(json::value_to_text(chat_settings_body({ChatMode::Slow, false, 500})), R"({"slow_mode":false})");
  EXPECT_EQ(json::value_to_text(chat_settings_body({ChatMode::FollowersOnly, true, 200000})),
            R"({"follower_mode":true,"follower_mode_duration":129600})");
}

TEST(TwitchReaders, BackfillKeepsFollowsAfterTheOutageOldestFirst) {
  const std::int64_t since = *parse_rfc3339_ms("2024-01-01T00:00:00Z");
  // The rows are deliberately out of order. The row at the outage itself and the row with an empty
  // user_id are dropped; user 2, one millisecond after the outage, is kept and comes first. Users
  // 3 and 4 share a timestamp and must stay in input order, C before D.
  const std::vector<json::Value> rows = {
      parse(R"({"user_id":"3","user_name":"C","followed_at":"2024-01-01T00:00:02Z"})"),
      parse(R"({"user_id":"1","user_name":"A","followed_at":"2024-01-01T00:00:00Z"})"),  // at the outage: skipped
      parse(R"({"user_id":"","followed_at":"2024-01-01T00:00:05Z"})"),
      parse(R"({"user_id":"2","user_name":"B","followed_at":"2024-01-01T00:00:00.001Z"})"),
      parse(R"({"user_id":"4","user_name":"D","followed_at":"2024-01-01T00:00:02Z"})"),
  };
  const auto events = collect_backfill_events(rows, since, 99);
  ASSERT_EQ(events.size(), 3u);
  // The id is built from the user id and the follow time in milliseconds, so reading the same
  // follow again yields the same id.
  EXPECT_EQ(events[0].source_id, "backfill-follow-2-" + std::to_string(since + 1));
  EXPECT_EQ(std::get<core::kind::Follow>(events[1].kind).actor.display_name, "C");
  EXPECT_EQ(std::get<core::kind::Follow>(events[2].kind).actor.display_name, "D");
  EXPECT_EQ(events[0].origin, core::EventOrigin::Backfill);
  EXPECT_EQ(events[0].received_at, 99);
}

TEST(TwitchReaders, Rfc3339AsTwitchWritesIt) {
  EXPECT_EQ(parse_rfc3339_ms("1970-01-01T00:00:00Z"), 0);
  // The fraction is scaled to milliseconds by its place value: ".5" is 500, not 5.
  EXPECT_EQ(parse_rfc3339_ms("1970-01-01T00:00:00.5Z"), 500);
  EXPECT_EQ(parse_rfc3339_ms("1970-01-01T02:00:00+02:00"), 7'200'000);  // the offset is ignored
  // The date and time must be joined by "T", the month must exist, and an offset with a minus sign
  // gives no value, although one with a plus sign is accepted.
  EXPECT_EQ(parse_rfc3339_ms("1970-01-01 00:00:00Z"), std::nullopt);
  EXPECT_EQ(parse_rfc3339_ms("1970-13-01T00:00:00Z"), std::nullopt);
  EXPECT_EQ(parse_rfc3339_ms("1970-01-01T00:00:00-05:00"), std::nullopt);
}

}  // namespace
}  // namespace corvalith::twitch
