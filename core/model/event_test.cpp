// The written forms of audience events: what each reader accepts and refuses,
// and that every kind reads back to what was written.
#include "core/model/event.hpp"
#include "core/model/moment_kind.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Turns a read into one comparable string: the value written back, or "error: " and the message.
// Writing back also shows what the reader dropped, filled in or put in another order, which a
// check for success alone wouldn't.
template <class T>
std::string outcome(std::string_view text) {
  json::Result<T> r;
  // A kind goes through its own reader because that one gives a position to errors from buffered
  // members; the cases below expect the position in the message.
  if constexpr (std::is_same_v<T, EventKind>) {
    r = event_kind_from_text(text);
  } else {
    r = json::from_text<T>(text);
  }
  return r ? json::to_text(*r) : "error: " + json::to_text(r.error());
}

struct Case {
  std::string_view text;
  std::string_view want;  // the value written back, or "error: " and the message
};

// The input is printed with a failure, since the cases of a table share this one line.
template <class T>
void check(std::span<const Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome<T>(c.text), c.want) << c.text;
}

// Errors inside a buffered kind have no position of their own; the kind's
// object gives its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The full written form of an actor that was given only a platform and a display name: unset
// optional members are written as null, and the others with their defaults. Several short inputs
// below are expected to expand to this text.
const std::string kAnn =
    R"({"platform":"twitch","id":null,"login":null,"display_name":"Ann","avatar_url":null,"color":null,"roles":0,"badges":[],"anonymous":false})";

// Members may come in any order and unknown ones are skipped, even nested ones such as "user_id".
// In the array form the last three elements may be left out, but not the optional ones before
// them: six elements are enough, four are refused. A default stands in for an absent member only,
// so null for "badges" or "anonymous" is an error. Roles have to fit 16 bits: 65535 is read, 65536
// and -1 are refused, and 1.0 fails as a floating point number although its value is whole.
TEST(Actor, ReadsAndWritesEveryMember) {
  const Case cases[] = {
      {R"({"platform":"twitch","display_name":"Ann"})", kAnn},
      {R"({"display_name":"Ann","user_id":{"x":[1,2]},"platform":"twitch","id":null})", kAnn},
      {R"(["twitch",null,null,"Ann",null,null])", kAnn},
      {R"({"platform":"kick","display_name":"B","roles":258,"badges":[{"set":"subscriber","version":"12"}],"anonymous":true})",
       R"({"platform":"kick","id":null,"login":null,"display_name":"B","avatar_url":null,"color":null,"roles":258,"badges":[{"set":"subscriber","version":"12","title":null,"image_url":null}],"anonymous":true})"},
      {R"({"platform":"tips","display_name":"x","roles":65535})",
       R"({"platform":"tips","id":null,"login":null,"display_name":"x","avatar_url":null,"color":null,"roles":65535,"badges":[],"anonymous":false})"},
      {R"({"platform":"twitch"})", "error: missing field `display_name` at line 1 column 21"},
      {R"({"display_name":"Ann"})", "error: missing field `platform` at line 1 column 22"},
      {R"({"platform":"twitch","display_name":null})",
       "error: invalid type: null, expected a string at line 1 column 40"},
      {R"({"platform":"twitch","display_name":"A","roles":65536})",
       "error: invalid value: integer `65536`, expected u16 at line 1 column 53"},
      {R"({"platform":"twitch","display_name":"A","roles":-1})",
       "error: invalid value: integer `-1`, expected u16 at line 1 column 50"},
      {R"({"platform":"twitch","display_name":"A","roles":1.0})",
       "error: invalid type: floating point `1`, expected u16 at line 1 column 51"},
      {R"({"platform":"twitch","display_name":"A","badges":null})",
       "error: invalid type: null, expected a sequence at line 1 column 53"},
      {R"({"platform":"twitch","display_name":"A","anonymous":null})",
       "error: invalid type: null, expected a boolean at line 1 column 56"},
      {R"({"platform":"Twitch","display_name":"A"})",
       "error: unknown variant `Twitch`, expected one of `twitch`, `youtube`, `kick`, `facebook`, `tips`, `corvalith` at line 1 column 20"},
      {R"({"platform":"twitch","display_name":"A","badges":[{"set":"s"}]})",
       "error: missing field `version` at line 1 column 61"},
      {R"(["kick",null,null,"Ann"])", "error: invalid length 4, expected struct Actor with 9 elements at line 1 column 24"},
      {R"("Ann")", "error: invalid type: string \"Ann\", expected struct Actor at line 1 column 5"},
  };
  check<Actor>(cases);
}

// A fragment's tag may stand anywhere in its object, and the writer puts it first again. Members
// that the tagged type doesn't have are dropped, as "display_name" is from the mention. Both
// "text" and "fragments" are required, even if they are empty.
TEST(Content, FragmentsReadByTagNameOrPosition) {
  const Case cases[] = {
      {R"({"text":"hi","fragments":[{"type":"text","text":"hi"}]})",
       R"({"text":"hi","fragments":[{"type":"text","text":"hi"}]})"},
      {R"({"text":"","fragments":[]})", R"({"text":"","fragments":[]})"},
      {R"({"text":"a","fragments":[{"id":"25","type":"emote","name":"hi","url":"u","zero_width":false,"provider":"native"}]})",
       R"({"text":"a","fragments":[{"type":"emote","provider":"native","id":"25","name":"hi","url":"u","zero_width":false}]})"},
      {R"({"text":"a","fragments":[["mention","ann"],{"type":"mention","login":"bo","display_name":"Bo"}]})",
       R"({"text":"a","fragments":[{"type":"mention","login":"ann"},{"type":"mention","login":"bo"}]})"},
      {R"({"text":"hi"})", "error: missing field `fragments` at line 1 column 13"},
      {R"({"fragments":[]})", "error: missing field `text` at line 1 column 16"},
      {R"(["hi"])", "error: invalid length 1, expected struct Content with 2 elements at line 1 column 6"},
  };
  check<Content>(cases);

  // Inside an event the fragments are buffered: their errors carry the position of the kind's end.
  struct Bad {
    // Placed as the sole element of the "fragments" array that `head` leaves open.
    std::string_view fragment;
    // Only the beginning of the expected message; the position that follows it depends on the
    // fragment's length.
    std::string_view message;
  };
  // A tag may be a number counted from 0, so 4 is just past the four fragment types. The provider
  // has no such number form, and 1 is refused there. Lengths in the array form leave out the tag:
  // ["emote","native","1"] counts as 2 of 5 elements.
  const Bad bad[] = {
      {R"({"type":"emote","provider":"native","id":"1","name":"n","url":"u"})", "missing field `zero_width`"},
      {R"({"type":"emote","provider":"7tv","id":"1","name":"n","url":"u","zero_width":true})",
       "unknown variant `7tv`, expected one of `native`, `seven_tv`, `bttv`, `ffz`"},
      {R"({"type":"emote","provider":1,"id":"1","name":"n","url":"u","zero_width":true})",
       "invalid type: integer `1`, expected string or map"},
      {R"({"type":"sticker"})", "unknown variant `sticker`, expected one of `text`, `emote`, `mention`, `link`"},
      {R"({"text":"x"})", "missing field `type`"},
      {R"({"type":4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"(["emote","native","1"])", "invalid length 2, expected struct variant Fragment::Emote with 5 elements"},
      {R"(["text"])", "invalid length 0, expected struct variant Fragment::Text with 1 element"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum Fragment"},
  };
  // Stops inside the open "fragments" array, so a text built on it has to end with "]}}" to close
  // the array, the content and the event.
  const std::string head =
      R"({"type":"chat_message","is_action":false,"actor":{"platform":"kick","display_name":"A"},"content":{"text":"","fragments":[)";
  // Tags 3 and 2 stand for link and mention. They are written back as names, so the number form
  // doesn't survive a round trip.
  auto by_position = event_kind_from_text(head + R"({"type":3,"url":"x"},{"type":2,"login":"l"}]}})");
  ASSERT_TRUE(by_position) << json::to_text(by_position.error());
  EXPECT_EQ(json::to_text(std::get<kind::ChatMessage>(*by_position).content.fragments),
            R"([{"type":"link","url":"x"},{"type":"mention","login":"l"}])");
  for (const auto& b : bad) {
    auto r = event_kind_from_text(head + std::string(b.fragment) + "]}}");
    // Has to stop the test here: asking a successful result for its error is undefined.
    ASSERT_FALSE(r) << b.fragment;
    EXPECT_TRUE(starts_with(json::to_text(r.error()), b.message)) << json::to_text(r.error());
  }
}

// Reads `value` as the member of a kind document that `head` begins, and
// gives the member written back, or the error without its position.
template <class K, class M>
std::string member_outcome(std::string_view head, std::string_view value, M K::*member) {
  // `head` must leave just the outer object open and end with the member's key and colon, since
  // one closing brace is all that is added after the value.
  const std::string text = std::string(head) + std::string(value) + "}";
  auto r = event_kind_from_text(text);
  if (!r) {
    std::string e = json::to_text(r.error());
    // Cutting the position off lets the tables hold plain messages that don't change with the
    // length of `head`. A message without a position stays whole, because find then gives npos and
    // substr takes everything.
    return "error: " + e.substr(0, e.find(" at line "));
  }
  // std::get throws if `head` names another kind than K, so a head and a member that don't belong
  // together fail the test instead of comparing the wrong value.
  return json::to_text(std::get<K>(*r).*member);
}

// The member under test is put last in each of these heads so that member_outcome can append its
// value. The members before it are complete and valid, which leaves the appended value as the one
// possible cause of an error.
constexpr std::string_view kGiftHead = R"({"type":"gift_batch","gifter":{"platform":"kick","display_name":"A"},"count":1,"tier":)";
constexpr std::string_view kPlatformGiftHead = R"({"type":"platform_gift","actor":{"platform":"kick","display_name":"A"},"value":)";
constexpr std::string_view kTipHead =
    R"({"type":"tip","actor":{"platform":"tips","display_name":"A"},"money":{"minor":1,"currency":"EUR"},"provider":"stripe","payment_ref":"r","status":)";

// Covers values nested in a kind, where the reader works from buffered members, and then some of
// the same types read from text on their own.
TEST(EventValues, TiersUnitsAndNames) {
  // Tier tags work by name or by number: 4 is "level", while 5 is outside the five tiers. A "name"
  // given to tier2 is dropped because only a level carries one. Names are exact, so neither
  // "Tier1" nor "tier" is taken.
  const Case tiers[] = {
      {R"({"type":"tier2"})", R"({"type":"tier2"})"},
      {R"({"type":"tier2","name":"x"})", R"({"type":"tier2"})"},
      {R"({"type":"level","id":"5","name":"Gold"})", R"({"type":"level","id":"5","name":"Gold"})"},
      {R"({"type":4,"id":"a","name":"b"})", R"({"type":"level","id":"a","name":"b"})"},
      {R"({"type":"level","id":"5"})", "error: missing field `name`"},
      {R"({"type":"Tier1"})", "error: unknown variant `Tier1`, expected one of `prime`, `tier1`, `tier2`, `tier3`, `level`"},
      {R"({"type":"tier"})", "error: unknown variant `tier`, expected one of `prime`, `tier1`, `tier2`, `tier3`, `level`"},
      {R"({"type":5})", "error: invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {R"(["level","5"])", "error: invalid length 1, expected struct variant Tier::Level with 2 elements"},
      {R"(true)", "error: invalid type: boolean `true`, expected internally tagged enum Tier"},
  };
  for (const auto& c : tiers) EXPECT_EQ(member_outcome(kGiftHead, c.text, &kind::GiftBatch::tier), c.want) << c.text;

  // A unit is either a plain name or an object with exactly one key. Units without text of their
  // own take null as the value of that key and are written back as plain names, while "other"
  // needs a string there. Unlike a tier's tag, a unit can't be given by number. The amount uses
  // the full unsigned 64-bit range, so 18446744073709551615 is read and -5 refused.
  const Case values[] = {
      {R"({"unit":"bits","amount":100})", R"({"unit":"bits","amount":100})"},
      {R"({"amount":3,"unit":{"other":"coins"}})", R"({"unit":{"other":"coins"},"amount":3})"},
      {R"({"unit":"other","amount":3})", R"({"unit":{"other":""},"amount":3})"},
      {R"({"unit":{"kicks":null},"amount":18446744073709551615})", R"({"unit":"kicks","amount":18446744073709551615})"},
      {R"(["jewels",2])", R"({"unit":"jewels","amount":2})"},
      {R"({"unit":"bits"})", "error: missing field `amount`"},
      {R"({"unit":"bits","amount":-5})", "error: invalid value: integer `-5`, expected u64"},
      {R"({"unit":"bits","amount":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      {R"({"unit":"coins","amount":1})", "error: unknown variant `coins`, expected one of `bits`, `kicks`, `jewels`, `other`"},
      {R"({"unit":{},"amount":1})", "error: invalid value: map, expected map with a single key"},
      {R"({"unit":{"bits":null,"kicks":null},"amount":1})", "error: invalid value: map, expected map with a single key"},
      {R"({"unit":{"bits":1},"amount":1})", "error: invalid type: integer `1`, expected unit"},
      {R"({"unit":{"other":7},"amount":1})", "error: invalid type: integer `7`, expected a string"},
      {R"({"unit":0,"amount":1})", "error: invalid type: integer `0`, expected string or map"},
      {R"(["bits"])", "error: invalid length 1, expected struct PlatformValue with 2 elements"},
  };
  for (const auto& c : values)
    EXPECT_EQ(member_outcome(kPlatformGiftHead, c.text, &kind::PlatformGift::value), c.want) << c.text;
  // Read from text on its own, a unit keeps its position.
  EXPECT_EQ(outcome<PlatformValue>(R"({"unit":"coins","amount":1})"),
            "error: unknown variant `coins`, expected one of `bits`, `kicks`, `jewels`, `other` at line 1 column 15");

  // A status follows the same rules as a unit, by name or as an object with one key and null, and
  // it is always written as the plain name.
  const Case statuses[] = {
      {R"("captured")", R"("captured")"},
      {R"({"refunded":null})", R"("refunded")"},
      {R"(1)", "error: invalid type: integer `1`, expected string or map"},
      {R"({})", "error: invalid value: map, expected map with a single key"},
      {R"("Captured")", "error: unknown variant `Captured`, expected one of `pending`, `captured`, `refunded`, `disputed`"},
  };
  for (const auto& c : statuses) EXPECT_EQ(member_outcome(kTipHead, c.text, &kind::Tip::status), c.want) << c.text;

  EXPECT_EQ(outcome<ReversalReason>(R"({"chargeback":null})"), R"("chargeback")");
  EXPECT_EQ(outcome<ChatMode>(R"("slow")"), R"("slow")");
  EXPECT_TRUE(starts_with(outcome<TipProvider>(R"("kofi")"), "error: unknown variant `kofi`"));
  EXPECT_EQ(outcome<TipProvider>(R"("ko_fi")"), R"("ko_fi")");
  // The mode inside a kind has no number form either, even though tiers and fragments accept one
  // for their tags.
  EXPECT_TRUE(starts_with(outcome<EventKind>(R"({"type":"mode_changed","mode":3,"enabled":true})"),
                          "error: invalid type: integer `3`, expected string or map"));
}

// The kind's tag and the status's tag share one object, and the array form takes them one after
// the other: ["connector","reconnecting",2] leaves 2 for "attempt". A state may be given by
// number, so 1 is reconnecting and 3 is sign_in_needed, which drops the "reason" it has no member
// for. Attempts have to fit 32 bits: 4294967295 is read and 4294967296 refused. Errors found in
// the status, a second "state" among them, are placed at the end of the object, as the status is
// read from buffered members.
TEST(ConnectorStatus, StateTagBesideTheKindTag) {
  const Case cases[] = {
      {R"({"type":"connector","state":"connected"})", R"({"type":"connector","state":"connected"})"},
      {R"({"state":"connected","type":"connector","extra":1})", R"({"type":"connector","state":"connected"})"},
      {R"({"type":"connector","state":"reconnecting","attempt":3})",
       R"({"type":"connector","state":"reconnecting","attempt":3})"},
      {R"({"type":"connector","state":1,"attempt":4294967295})",
       R"({"type":"connector","state":"reconnecting","attempt":4294967295})"},
      {R"(["connector","reconnecting",2])", R"({"type":"connector","state":"reconnecting","attempt":2})"},
      {R"({"type":"connector","state":"disconnected","reason":""})",
       R"({"type":"connector","state":"disconnected","reason":""})"},
      {R"({"type":"connector","state":"scopes_missing","scopes":[]})",
       R"({"type":"connector","state":"scopes_missing","scopes":[]})"},
      {R"({"type":"connector","state":3,"reason":"x"})", R"({"type":"connector","state":"sign_in_needed"})"},
      {R"({"type":"connector","state":"reconnecting"})", "error: missing field `attempt` at line 1 column 43"},
      {R"({"type":"connector","state":"reconnecting","attempt":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 64"},
      {R"({"type":"connector","state":"reconnecting","attempt":-1})",
       "error: invalid value: integer `-1`, expected u32 at line 1 column 56"},
      {R"({"type":"connector","state":"disconnected","reason":null})",
       "error: invalid type: null, expected a string at line 1 column 57"},
      {R"({"type":"connector","state":"scopes_missing","scopes":"chat:read"})",
       "error: invalid type: string \"chat:read\", expected a sequence at line 1 column 66"},
      {R"({"type":"connector","state":5})",
       "error: invalid value: integer `5`, expected variant index 0 <= i < 5 at line 1 column 30"},
      {R"({"type":"connector","state":"Connected"})",
       "error: unknown variant `Connected`, expected one of `connected`, `reconnecting`, `disconnected`, `sign_in_needed`, `scopes_missing` at line 1 column 40"},
      {R"({"type":"connector"})", "error: missing field `state` at line 1 column 20"},
      {R"({"type":"connector","state":"connected","state":"connected"})",
       "error: duplicate field `state` at line 1 column 60"},
  };
  check<EventKind>(cases);
  // The name lookup has to give the same text as the written "state" value.
  EXPECT_EQ(connector_state_name(ConnectorStatus{connector_status::SignInNeeded{}}), "sign_in_needed");
}

// The accepted forms come first, then the refused ones. A "type" may follow the other members, and
// an optional member that is left out is written back as null.
TEST(EventKind, ReadsAndRefusesByTheForm) {
  // The width of a number depends on its member: 4294967296 is a valid viewer count in 64 bits but
  // too large for a raid's 32-bit viewers, and a ban's "until" is signed, so -1 is read. The
  // kind's tag has to be a name; 18 is refused where a tier or fragment would take a number. A
  // second "type" is noticed while the object is being taken in, so its error stands at column 25,
  // right after that key, and not at the object's end. The array form is strict in both
  // directions: too few and too many elements fail.
  const Case cases[] = {
      {R"({"type":"stream_offline","title":"x"})", R"({"type":"stream_offline"})"},
      {R"({"title":"Live!","type":"stream_online"})", R"({"type":"stream_online","title":"Live!"})"},
      {R"({"type":"stream_online"})", R"({"type":"stream_online","title":null})"},
      {R"({"type":"ad_break","seconds":90})", R"({"type":"ad_break","seconds":90})"},
      {R"({"type":"viewer_count","count":4294967296})", R"({"type":"viewer_count","count":4294967296})"},
      {R"({"type":"ban","target":["kick",null,null,"T",null,null],"until":-1})",
       R"({"type":"ban","target":{"platform":"kick","id":null,"login":null,"display_name":"T","avatar_url":null,"color":null,"roles":0,"badges":[],"anonymous":false},"reason":null,"until":-1})"},
      {R"({"type":"mode_changed","mode":"slow","enabled":false})", R"({"type":"mode_changed","mode":"slow","enabled":false})"},
      {R"({"type":"native_poll","poll_id":"p","counts":[],"ended":true})",
       R"({"type":"native_poll","poll_id":"p","counts":[],"ended":true})"},
      {R"(["ad_break",5])", R"({"type":"ad_break","seconds":5})"},
      {R"({"type":"chat_message","actor":{"platform":"kick","display_name":"A"},"content":{"text":"","fragments":[]}})",
       "error: missing field `is_action` at line 1 column 107"},
      {R"({"type":"Follow"})",
       "error: unknown variant `Follow`, expected one of `chat_message`, `message_deleted`, `user_messages_cleared`, `follow`, `raid`, `viewer_count`, `subscription`, `gift_batch`, `platform_gift`, `paid_message`, `tip`, `reversal`, `reward_redemption`, `ban`, `unban`, `mode_changed`, `stream_online`, `stream_offline`, `ad_break`, `native_poll`, `connector`, `unknown` at line 1 column 16"},
      {R"({"type":"unknown"})", "error: missing field `name` at line 1 column 18"},
      {R"({"type":"raid","from":{"platform":"kick","display_name":"A"},"viewers":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 82"},
      {R"({"type":"ad_break","seconds":-5})", "error: invalid value: integer `-5`, expected u32 at line 1 column 32"},
      {R"({"type":"ad_break","seconds":5.0})",
       "error: invalid type: floating point `5`, expected u32 at line 1 column 33"},
      {R"({"type":"ad_break","seconds":5}x)", "error: trailing characters at line 1 column 32"},
      {R"({"seconds":5})", "error: missing field `type` at line 1 column 13"},
      {R"({"type":"ad_break","type":"ad_break","seconds":5})", "error: duplicate field `type` at line 1 column 25"},
      {R"({"type":18,"seconds":5})",
       "error: invalid type: integer `18`, expected variant identifier at line 1 column 10"},
      {R"("follow")", "error: invalid type: string \"follow\", expected internally tagged enum EventKind at line 1 column 8"},
      {R"(["tip"])", "error: invalid length 0, expected struct variant EventKind::Tip with 6 elements at line 1 column 7"},
      {R"(["ad_break",5,6])", "error: invalid length 2, expected 1 element in sequence at line 1 column 16"},
  };
  check<EventKind>(cases);

  // Wrong kinds of message: a tip's is plain text, a subscription's is content.
  const std::string_view wrong_message[] = {
      R"({"type":"tip","actor":{"platform":"tips","display_name":"A"},"money":{"minor":1,"currency":"EUR"},"message":{"text":"x","fragments":[]},"provider":"stripe","payment_ref":"r","status":"captured"})",
      R"({"type":"subscription","actor":{"platform":"twitch","display_name":"A"},"tier":{"type":"tier1"},"months":1,"message":"hi","gifted_by":null})",
      R"({"type":"chat_message","actor":{"platform":"kick","display_name":"A"},"actor":{"platform":"kick","display_name":"A"},"content":{"text":"","fragments":[]},"is_action":false})",
  };
  // Only the beginnings are compared, because the positions in these long texts say nothing about
  // the rule being checked.
  EXPECT_TRUE(starts_with(outcome<EventKind>(wrong_message[0]), "error: invalid type: map, expected a string"));
  EXPECT_TRUE(starts_with(outcome<EventKind>(wrong_message[1]), "error: invalid type: string \"hi\", expected struct Content"));
  EXPECT_TRUE(starts_with(outcome<EventKind>(wrong_message[2]), "error: duplicate field `actor`"));
}

// The display name holds quotes, a backslash and a character beyond the basic plane, so each text
// made from this actor also tests escaping and UTF-8. The avatar is left unset to show a null
// among set members.
Actor sample_actor() {
  Actor a;
  a.platform = Platform::Youtube;
  a.id = "UC1";
  a.login = "ann";
  a.display_name = "Ann \"the\" \\ 😀";
  a.color = "#ff0000";
  a.roles = role::MODERATOR | role::SUBSCRIBER;
  a.badges.push_back(Badge{"member", "6", "Member, 6 months", std::nullopt});
  return a;
}

// Gives one filled-in value for each alternative, with edge values where a narrower type would
// lose them: the largest 32-bit raid, the largest 64-bit count and cost, and a negative amount of
// money.
std::vector<EventKind> one_of_each_kind() {
  const Actor a = sample_actor();
  const Content c{"hi Kappa", {Fragment{fragment::Text{"hi "}}, Fragment{fragment::Emote{EmoteProvider::SevenTv, "1", "Kappa", "u", true}}}};
  // The order has to be that of the variant: the tests below compare each position with index()
  // and pick the platform gift, the paid message and the tip as entries 8, 9 and 10.
  return {
      kind::ChatMessage{a, c, "m1", true},
      kind::MessageDeleted{"m2"},
      kind::UserMessagesCleared{a},
      kind::Follow{a},
      kind::Raid{a, 4294967295u},
      kind::ViewerCount{18446744073709551615u},
      kind::Subscription{a, Tier{tier::Level{"5", "Gold"}}, 3, c, a},
      kind::GiftBatch{a, Tier{tier::Prime{}}, 5},
      kind::PlatformGift{a, PlatformValue{ValueUnit{ValueUnit::Kind::Other, "coins"}, 3}, std::nullopt},
      kind::PaidMessage{a, Money{-250, "JPY"}, std::nullopt, "s"},
      kind::Tip{a, Money{1234, "EUR"}, "thanks", TipProvider::KoFi, "ref", TipStatus::Captured},
      kind::Reversal{"src", ReversalReason::Cancelled},
      kind::RewardRedemption{a, "Hydrate", 18446744073709551615u, std::nullopt},
      kind::Ban{a, "spam", std::nullopt},
      kind::Unban{a},
      kind::ModeChanged{ChatMode::UniqueChat, true},
      kind::StreamOnline{std::nullopt},
      kind::StreamOffline{},
      kind::AdBreak{90},
      kind::NativePoll{"p", {1, 0, 7}, false},
      kind::Connector{ConnectorStatus{connector_status::ScopesMissing{{"chat:read", "bits:read"}}}},
      kind::Unknown{"channel.hype_train.begin"},
  };
}

TEST(EventKind, EveryKindReadsBackAsWritten) {
  const auto kinds = one_of_each_kind();
  // Fails as soon as a kind is added without a sample here, so a new kind can't go without a round
  // trip.
  ASSERT_EQ(kinds.size(), event_kind_names().size());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const auto& kind = kinds[k];
    ASSERT_EQ(kind.index(), k);
    const std::string text = json::to_text(kind);
    // The tag has to be the first member written, whatever the kind. The doubled brace is how fmt
    // writes a single one.
    EXPECT_TRUE(starts_with(text, fmt::format(R"({{"type":"{}")", event_kind_name(kind)))) << text;
    auto back = json::from_text<EventKind>(text);
    ASSERT_TRUE(back) << text << ": " << json::to_text(back.error());
    EXPECT_EQ(*back, kind) << text;
    // The second round trip goes through a json::Value and no text, so the forms have to work with
    // both kinds of reader and writer.
    auto via_value = json::from_value<EventKind>(json::to_value(kind));
    ASSERT_TRUE(via_value) << text << ": " << json::to_text(via_value.error());
    EXPECT_EQ(*via_value, kind) << text;
  }
}

// Runs the samples through the name test and collects those that pass, so the expected list is in
// the variant's order and would show a kind wrongly let in as well as one left out.
TEST(EventKind, TheChatKindsAreMessagesTheirRemovalAndBans) {
  std::vector<std::string_view> chat;
  for (const auto& kind : one_of_each_kind()) {
    if (is_chat_kind_name(event_kind_name(kind))) chat.push_back(event_kind_name(kind));
  }
  EXPECT_EQ(chat, (std::vector<std::string_view>{"chat_message", "message_deleted", "user_messages_cleared", "ban"}));
  // Near misses: names are compared whole and by case, so a capital letter or a trailing space is
  // enough to fail, and "unban" doesn't pass for containing "ban".
  for (std::string_view other : {"", "Ban", "ban ", "unban"}) EXPECT_FALSE(is_chat_kind_name(other)) << other;
}

// Compares against literal text. A round trip alone would still succeed if a member's name or
// place changed in the reader and the writer at once, but text already stored would no longer
// match.
TEST(EventKind, WrittenFormsOfNestedValues) {
  const auto kinds = one_of_each_kind();
  // The 10 under "roles" is the moderator and subscriber bits of sample_actor joined into one
  // number.
  const std::string actor =
      R"({"platform":"youtube","id":"UC1","login":"ann","display_name":"Ann \"the\" \\ 😀","avatar_url":null,"color":"#ff0000","roles":10,"badges":[{"set":"member","version":"6","title":"Member, 6 months","image_url":null}],"anonymous":false})";
  EXPECT_EQ(json::to_text(kinds[10]),
            R"({"type":"tip","actor":)" + actor +
                R"(,"money":{"minor":1234,"currency":"EUR"},"message":"thanks","provider":"ko_fi","payment_ref":"ref","status":"captured"})");
  EXPECT_EQ(json::to_text(kinds[8]),
            R"({"type":"platform_gift","actor":)" + actor + R"(,"value":{"unit":{"other":"coins"},"amount":3},"message":null})");
  // A default actor is written in full, with platform "twitch" and a null for each unset member,
  // and a tier without data of its own shrinks to its "type".
  EXPECT_EQ(json::to_text(EventKind{kind::Subscription{Actor{}, Tier{tier::Tier1{}}, 1, std::nullopt, std::nullopt}}),
            R"({"type":"subscription","actor":{"platform":"twitch","id":null,"login":null,"display_name":"","avatar_url":null,"color":null,"roles":0,"badges":[],"anonymous":false},"tier":{"type":"tier1"},"months":1,"message":null,"gifted_by":null})");
  // Searching for this part is enough here, as the actor's text is compared above; it shows that a
  // negative amount keeps its sign and that the sticker's address is written after the null
  // content.
  EXPECT_EQ(json::to_text(kinds[9]).find(R"("money":{"minor":-250,"currency":"JPY"},"content":null,"sticker_url":"s")") !=
                std::string::npos,
            true);
}

// An origin is read like the other plain names, also as an object with one key and null, and by
// exact case. The rest checks the event around a kind.
TEST(Event, OriginAndEnvelope) {
  EXPECT_EQ(outcome<EventOrigin>(R"("backfill")"), R"("backfill")");
  EXPECT_EQ(outcome<EventOrigin>(R"({"replay":null})"), R"("replay")");
  EXPECT_TRUE(starts_with(outcome<EventOrigin>(R"("Live")"),
                          "error: unknown variant `Live`, expected one of `live`, `backfill`, `replay`, `test`"));
  EXPECT_TRUE(starts_with(outcome<EventOrigin>(R"("")"), "error: unknown variant ``"));

  // `raw` is left unset on purpose: the expected text then ends after "kind", because an empty
  // `raw` is not written as null but left out. Reading that same text back shows that its absence
  // is accepted.
  Event e;
  e.id = "01H";
  e.seq = 7;
  e.platform = Platform::Twitch;
  e.channel = ChannelRef{Platform::Twitch, "42", "other"};
  e.source_id = "m1";
  e.occurred_at = 1700000000000;
  e.received_at = 1700000000005;
  e.origin = EventOrigin::Live;
  e.kind = kind::StreamOffline{};
  const std::string text = json::to_text(e);
  EXPECT_EQ(text,
            R"({"id":"01H","seq":7,"platform":"twitch","channel":{"platform":"twitch","id":"42","name":"other"},"source_id":"m1","occurred_at":1700000000000,"received_at":1700000000005,"origin":"live","kind":{"type":"stream_offline"}})");
  auto back = json::from_text<Event>(text);
  ASSERT_TRUE(back) << json::to_text(back.error());
  EXPECT_EQ(back->channel, e.channel);
  // The two helpers are asked about the event that was read back, so they depend on "channel" and
  // "origin" having come through the text.
  EXPECT_TRUE(is_shared_chat(*back));
  EXPECT_TRUE(is_live(*back));
}

}  // namespace
}  // namespace corvalith::core

namespace corvalith::core {
namespace {

// Checks the helpers that build actors and contents from plain text, and the names of the moment
// kinds.
TEST(EventConstructors, NamesContentAndMomentKinds) {
  const Actor a = actor_with_name(Platform::Kick, "MixedCase ÄÖ");
  EXPECT_EQ(a.display_name, "MixedCase ÄÖ");
  // The login is the name in lower case, and letters outside ASCII are lowered too: "ÄÖ" becomes
  // "äö". The display name keeps its case.
  EXPECT_EQ(a.login, "mixedcase äö");
  EXPECT_FALSE(a.id || a.color || a.avatar_url || a.anonymous);
  const Actor anon = anonymous_actor(Platform::Tips);
  EXPECT_EQ(anon.display_name, "Anonymous");
  EXPECT_EQ(anon.login, "anonymous");
  EXPECT_TRUE(anon.anonymous);

  const Content empty = content_from_text("");
  // Empty text still gives one text fragment, not an empty list. The size is asserted first
  // because the next line reads element 0.
  ASSERT_EQ(empty.fragments.size(), 1u);
  EXPECT_EQ(empty.fragments[0], Fragment{fragment::Text{""}});

  EXPECT_EQ(parse_moment_kind("chat_spike"), MomentKind::ChatSpike);
  EXPECT_EQ(parse_moment_kind("scene"), MomentKind::Scene);
  // Moment kinds are matched by their exact written names; a capital letter, or a space in place
  // of the underscore, gives no kind instead of a default one.
  EXPECT_EQ(parse_moment_kind("Clip"), std::nullopt);
  EXPECT_EQ(parse_moment_kind("chat spike"), std::nullopt);
}

}  // namespace
}  // namespace corvalith::core
