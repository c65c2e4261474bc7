/*
 * Maps Kick webhook bodies to engine events without keeping state or doing I/O. The delivery type
 * picks a branch, which reads its fields with tolerant lookups, so a missing or mistyped field
 * falls back to a default instead of failing the event. People in the body go through one actor
 * reader, and chat text goes through an emote parser that builds the fragments and the plain text
 * side by side. Types and statuses without a branch keep the whole body in an unknown event.
 */
#include "kick/kick_events.hpp"

#include <limits>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/members.hpp"
#include "base/text/ascii.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::kick {

namespace {

using connector::count_at;
using connector::filled_text_at;
using connector::find_at;
using connector::flag_at;
using connector::text_at;
using json::member;
namespace role = core::role;

// Several badge types share a role: "og" counts as VIP and "founder" as subscriber. An unlisted
// type gives 0, which changes nothing when it is OR-ed into the roles.
std::uint16_t badge_role(std::string_view type) {
  if (type == "broadcaster") return role::BROADCASTER;
  if (type == "moderator") return role::MODERATOR;
  if (type == "vip" || type == "og") return role::VIP;
  if (type == "subscriber" || type == "founder") return role::SUBSCRIBER;
  if (type == "staff") return role::STAFF;
  if (type == "verified") return role::VERIFIED;
  return 0;
}

}  // namespace

// A null pointer is allowed, so callers can pass a member lookup straight in. A missing user, a
// value that isn't an object and a flagged anonymous user all give the anonymous actor.
core::Actor kick_user_actor(const json::Value* user) {
  if (user == nullptr || !user->is_object() || flag_at(*user, "/is_anonymous")) {
    return core::anonymous_actor(core::Platform::Kick);
  }
  core::Actor a;
  a.platform = core::Platform::Kick;
  a.login = filled_text_at(*user, "/channel_slug");
  // The slug is preferred as the login; the username stands in when the slug is missing or empty.
  if (!a.login) a.login = filled_text_at(*user, "/username");
  if (const auto* badges = find_at(*user, "/identity/badges"); badges && badges->is_array()) {
    for (const auto& b : *badges) {
      core::Badge badge;
      if (b.is_object()) {
        badge.set = filled_text_at(b, "/type").value_or("");
        if (const auto* count = find_at(b, "/count")) badge.version = json::value_to_text(*count);
        badge.title = filled_text_at(b, "/text");
        // Roles add up over the badges, so a moderator who also has a "founder" badge holds both.
        a.roles |= badge_role(badge.set);
      }
      // An entry that isn't an object still adds an empty badge, so the list keeps the length and
      // order of the one received.
      a.badges.push_back(std::move(badge));
    }
  }
  // Verification can come from this flag as well as from a badge; setting the same bit twice does
  // no harm.
  if (flag_at(*user, "/is_verified")) a.roles |= role::VERIFIED;
  if (const auto* id = find_at(*user, "/user_id")) {
    // The id is kept as text whichever form it arrives in: 42 and "42" both give "42". An empty
    // string or another JSON type leaves the actor's id at its default.
    if (id->is_number()) {
      a.id = json::value_to_text(*id);
    } else if (id->is_string() && !id->get<std::string>().empty()) {
      a.id = id->get<std::string>();
    }
  }
  a.display_name = filled_text_at(*user, "/username").value_or("Someone");
  a.avatar_url = filled_text_at(*user, "/profile_picture");
  a.color = text_at(*user, "/identity/username_color");
  a.anonymous = false;
  return a;
}

// Splits text at tokens of the form "[emote:123:wave]", where 123 is the id and wave the name. In
// the plain text the emote appears as its name, so "hi [emote:123:wave]" reads "hi wave". Empty
// input gives no fragments.
core::Content parse_kick_emote_text(std::string_view text) {
  core::Content c;
  constexpr std::string_view kOpen = "[emote:";
  std::size_t pos = 0;
  auto add_text = [&](std::string_view t) {
    c.fragments.emplace_back(core::fragment::Text{std::string(t)});
    c.text += t;
  };
  while (pos < text.size()) {
    const auto open = text.find(kOpen, pos);
    if (open == std::string_view::npos) {
      add_text(text.substr(pos));
      break;
    }
    const std::string_view prefix = text.substr(pos, open - pos);
    const auto close = text.find(']', open + kOpen.size());
    // Without a closing bracket no later token can be complete either, so all the rest is kept as
    // text, prefix included.
    if (close == std::string_view::npos) {
      add_text(text.substr(pos));
      break;
    }
    const std::string_view token = text.substr(open, close - open + 1);
    const std::string_view inside = text.substr(open + kOpen.size(), close - open - kOpen.size());
    const auto colon = inside.find(':');
    // When there is no colon, substr runs to the end of the token, so the colon has to be tested
    // separately below.
    const std::string_view id = inside.substr(0, colon);
    // The id ends up in the image address, so it must be digits and not empty. "[emote:1a:x]"
    // fails on the letter and stays as typed.
    const bool emote = colon != std::string_view::npos && !id.empty() &&
                       std::all_of(id.begin(), id.end(), [](char ch) { return base::is_ascii_digit(ch); });
    if (emote) {
      // A token at the start, or right after another, has no text before it and must not leave an
      // empty fragment.
      if (!prefix.empty()) add_text(prefix);
      // The name runs to the closing bracket and may hold more colons: "[emote:5:a:b]" gives
      // "a:b".
      const std::string name(inside.substr(colon + 1));
      c.text += name;
      core::fragment::Emote e;
      e.id = std::string(id);
      e.name = name;
      e.url = std::string(kKickImageHost) + "/emotes/" + std::string(id) + "/fullsize";
      e.provider = core::EmoteProvider::Native;
      e.zero_width = false;
      c.fragments.emplace_back(std::move(e));
    } else {
      // A rejected token joins the text before it in one fragment. Text after it starts a new one,
      // as pos moves past the bracket.
      c.fragments.emplace_back(core::fragment::Text{std::string(prefix) + std::string(token)});
      c.text += prefix;
      c.text += token;
    }
    pos = close + 1;
  }
  return c;
}

// Types are compared exactly, case included. The caller passes the time in, and it serves as both
// the occurred and the received time.
core::Event map_kick_webhook_event(std::string_view type, std::string_view message_id, const json::Value& body,
                                   std::int64_t now_ms) {
  core::Event e;
  e.platform = core::Platform::Kick;
  e.origin = core::EventOrigin::Live;
  if (!message_id.empty()) e.source_id = std::string(message_id);
  e.occurred_at = e.received_at = now_ms;
  // Copies the body into the event, so a delivery without a mapping can still be inspected later.
  auto unknown = [&](std::string name) {
    e.kind = core::kind::Unknown{std::move(name)};
    e.raw = json::Box<json::Value>(body);
  };
  if (type == "chat.message.sent") {
    core::kind::ChatMessage m;
    m.actor = kick_user_actor(member(body, "sender"));
    m.content = parse_kick_emote_text(filled_text_at(body, "/content").value_or(""));
    m.reply_to = text_at(body, "/replies_to/message_id");
    m.is_action = false;
    // The chat message's own id replaces the delivery id set above; without one in the body, the
    // delivery id stays.
    if (auto id = filled_text_at(body, "/message_id")) e.source_id = std::move(*id);
    e.kind = std::move(m);
  } else if (type == "channel.followed") {
    e.kind = core::kind::Follow{kick_user_actor(member(body, "follower"))};
  } else if (type == "channel.subscription.new" || type == "channel.subscription.renewal") {
    std::uint32_t months = 1;
    // A missing, unreadable or too large duration leaves 1 month, and 0 is raised to 1. The range
    // check comes before the cast, which would otherwise wrap a large number into a small one.
    if (auto d = count_at(body, "/duration"); d && *d <= std::numeric_limits<std::uint32_t>::max()) {
      months = *d == 0 ? 1 : static_cast<std::uint32_t>(*d);
    }
    e.kind = core::kind::Subscription{kick_user_actor(member(body, "subscriber")), core::Tier{core::tier::Tier1{}}, months,
                                      std::nullopt, std::nullopt};
  } else if (type == "channel.subscription.gifts") {
    std::uint32_t count = 1;
    // A missing or empty list still counts as one gift, since the delivery itself reports one.
    if (const auto* giftees = member(body, "giftees"); giftees && giftees->is_array() && !giftees->empty()) {
      count = static_cast<std::uint32_t>(std::min<std::size_t>(giftees->size(), std::numeric_limits<std::uint32_t>::max()));
    }
    e.kind = core::kind::GiftBatch{kick_user_actor(member(body, "gifter")), core::Tier{core::tier::Tier1{}}, count};
  } else if (type == "kicks.gifted") {
    core::kind::PlatformGift g;
    g.actor = kick_user_actor(member(body, "sender"));
    // An amount that can't be read as a count, such as -5, becomes 0 and the gift is still
    // reported.
    g.value = core::PlatformValue{core::ValueUnit{core::ValueUnit::Kind::Kicks, {}}, count_at(body, "/gift/amount").value_or(0)};
    if (auto m = filled_text_at(body, "/gift/message")) g.message = core::content_from_text(*m);
    e.kind = std::move(g);
  } else if (type == "moderation.banned") {
    e.kind = core::kind::Ban{kick_user_actor(member(body, "banned_user")), text_at(body, "/metadata/reason"), std::nullopt};
  } else if (type == "channel.reward.redemption.updated") {
    const std::string status = filled_text_at(body, "/status").value_or("pending");
    // A redemption becomes a reward event while it is pending. Later updates such as "fulfilled"
    // become unknown events, so one redemption isn't reported twice. A missing status counts as
    // pending.
    if (status == "pending") {
      e.kind = core::kind::RewardRedemption{kick_user_actor(member(body, "redeemer")),
                                            text_at(body, "/reward/title").value_or("a reward"),
                                            count_at(body, "/reward/cost").value_or(0), filled_text_at(body, "/user_input")};
    } else {
      unknown("reward_redemption_" + status);
    }
  } else if (type == "livestream.status.updated") {
    // The flag must be a JSON boolean: the string "true" reads as false and gives an offline
    // event.
    if (flag_at(body, "/is_live")) {
      e.kind = core::kind::StreamOnline{filled_text_at(body, "/title")};
    } else {
      e.kind = core::kind::StreamOffline{};
    }
  } else {
    unknown(std::string(type));
  }
  return e;
}

}  // namespace corvalith::kick
