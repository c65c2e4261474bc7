/*
 * Turns the JSON of a Twitch notification into one core::Event. event_from_notification fills the
 * fields common to all events, then picks the kind by the notification's type; people, tiers and
 * message contents go through shared helpers. Missing or malformed members don't fail the
 * conversion: they become defaults, empty optionals or an Unknown kind. Nothing is kept between
 * calls.
 */
#include "twitch/notifications.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "connector/answer_reading.hpp"

namespace corvalith::twitch {

namespace {

using connector::count_at;
using connector::filled_text_at;
using connector::flag_at;
using connector::text_at;
namespace role = core::role;

// Builds the JSON pointer for a person's member: "user" with "id" gives "/user_id", while
// "chatter" with "id" gives "/chatter_user_id".
std::string prefixed(std::string_view prefix, std::string_view what) {
  if (prefix == "user") return "/user_" + std::string(what);
  return "/" + std::string(prefix) + "_user_" + std::string(what);
}

// The order matters: tiers 2000 and 3000 win over the Prime flag, which is only looked at for
// other values. A missing or unknown tier without the flag counts as Tier1.
core::Tier tier_of(const json::Value& event) {
  const auto tier = text_at(event, "/tier");
  if (tier == "2000") return core::Tier{core::tier::Tier2{}};
  if (tier == "3000") return core::Tier{core::tier::Tier3{}};
  if (flag_at(event, "/is_prime")) return core::Tier{core::tier::Prime{}};
  return core::Tier{core::tier::Tier1{}};
}

// 1 .. 2^32-1 as it is; 0, more than 32 bits or nothing: 1.
std::uint32_t at_least_one(std::optional<std::uint64_t> n) {
  if (!n || *n == 0 || *n > std::numeric_limits<std::uint32_t>::max()) return 1;
  return static_cast<std::uint32_t>(*n);
}

// The result is a set of bits that chat_message joins with |=, so an unknown badge adds 0 and
// changes nothing. A founder gets the subscriber bit as well, so that checks for subscribers
// include founders.
std::uint16_t badge_roles(std::string_view set) {
  if (set == "broadcaster") return role::BROADCASTER;
  if (set == "moderator") return role::MODERATOR;
  if (set == "vip") return role::VIP;
  if (set == "subscriber") return role::SUBSCRIBER;
  if (set == "founder") return role::SUBSCRIBER | role::FOUNDER;
  if (set == "staff" || set == "admin" || set == "global_mod") return role::STAFF;
  if (set == "partner") return role::VERIFIED;
  return 0;
}

// Besides returning the kind, this writes to `out`: it may replace source_id and set the channel.
// The caller must therefore have filled in its defaults beforehand.
core::EventKind chat_message(const json::Value& event, core::Event& out, std::string_view emote_host) {
  core::kind::ChatMessage m;
  m.actor = actor_from_payload(event, "chatter");
  if (const auto* badges = connector::find_at(event, "/badges"); badges && badges->is_array()) {
    for (const auto& b : *badges) {
      core::Badge badge;
      // An entry that isn't an object still adds an empty badge, so the badges keep their number
      // and order.
      if (b.is_object()) {
        badge.set = text_at(b, "/set_id").value_or("");
        badge.version = text_at(b, "/id").value_or("");
        badge.title = filled_text_at(b, "/info");
      }
      m.actor.roles |= badge_roles(badge.set);
      m.actor.badges.push_back(std::move(badge));
    }
  }
  m.actor.color = filled_text_at(event, "/color");
  // The chat message's own id replaces the notification's id, because a later deletion names the
  // message by this same member.
  if (auto id = filled_text_at(event, "/message_id")) out.source_id = std::move(*id);
  if (auto source = filled_text_at(event, "/source_broadcaster_user_id")) {
    // A message shared from another channel's chat names that channel as its source. The channel
    // is set only when the source differs from the receiving broadcaster, so ordinary messages
    // leave it untouched.
    if (text_at(event, "/broadcaster_user_id") != source) {
      out.channel = core::ChannelRef{core::Platform::Twitch, std::move(*source),
                                     text_at(event, "/source_broadcaster_user_name").value_or("")};
    }
  }
  if (const auto* message = connector::find_at(event, "/message")) {
    m.content = chat_content_from_message(*message, emote_host);
  }
  m.reply_to = text_at(event, "/reply/parent_message_id");
  m.is_action = false;
  return m;
}

core::EventKind native_poll(std::string_view type, const json::Value& event) {
  auto id = filled_text_at(event, "/id");
  // Without an id the counts can't be tied to a poll, so the event is passed on as Unknown under
  // its type.
  if (!id) return core::kind::Unknown{std::string(type)};
  core::kind::NativePoll poll{std::move(*id), {}, false};
  if (const auto* choices = connector::find_at(event, "/choices"); choices && choices->is_array()) {
    // Adds one count per choice, with 0 for an unreadable one, so that the positions still match
    // the order of the choices.
    for (const auto& c : *choices) poll.counts.push_back(c.is_object() ? count_at(c, "/votes").value_or(0) : 0);
  }
  const auto status = text_at(event, "/status").value_or("");
  // Either sign is enough: the end notification ends the poll whatever its status says, and a
  // begin or progress notification ends it when its status is one of these.
  poll.ended = type == "channel.poll.end" || status == "completed" || status == "terminated" || status == "archived" ||
               status == "moderated" || status == "invalid";
  return poll;
}

}  // namespace

// Reads the id, login and name that share a prefix. Empty texts count as missing, so the shown
// name falls back from the name to the login and then to "Someone".
core::Actor actor_from_payload(const json::Value& event, std::string_view prefix) {
  core::Actor a;
  a.platform = core::Platform::Twitch;
  a.id = filled_text_at(event, prefixed(prefix, "id"));
  a.login = filled_text_at(event, prefixed(prefix, "login"));
  if (auto name = filled_text_at(event, prefixed(prefix, "name"))) {
    a.display_name = std::move(*name);
  } else {
    a.display_name = a.login.value_or("Someone");
  }
  // Decided by the id alone: a person with a name but no id is still marked anonymous.
  a.anonymous = !a.id.has_value();
  return a;
}

// Keeps the full text and its fragments side by side. A message that isn't an object gives empty
// content.
core::Content chat_content_from_message(const json::Value& message, std::string_view emote_host) {
  core::Content content;
  if (!message.is_object()) return content;
  content.text = text_at(message, "/text").value_or("");
  if (const auto* fragments = connector::find_at(message, "/fragments"); fragments && fragments->is_array()) {
    for (const auto& f : *fragments) {
      std::string t = text_at(f, "/text").value_or("");
      const auto type = text_at(f, "/type").value_or("");
      if (type == "emote") {
        const std::string id = text_at(f, "/emote/id").value_or("");
        bool animated = false;
        if (const auto* formats = connector::find_at(f, "/emote/format"); formats && formats->is_array()) {
          // One "animated" entry among the formats is enough to pick the animated picture;
          // otherwise the static one is used.
          animated = std::any_of(formats->begin(), formats->end(),
                                 [](const json::Value& v) { return v.is_string() && v.get<std::string>() == "animated"; });
        }
        core::fragment::Emote e;
        e.id = id;
        e.name = std::move(t);
        e.provider = core::EmoteProvider::Native;
        // For id 25 without an animated format this gives the host followed by
        // "/emoticons/v2/25/static/dark/2.0". The host comes from the caller and must not end in a
        // slash, or the address would hold two.
        e.url = std::string(emote_host) + "/emoticons/v2/" + id + "/" + (animated ? "animated" : "static") + "/dark/2.0";
        e.zero_width = false;
        content.fragments.emplace_back(std::move(e));
      } else if (type == "mention") {
        // A mention without a login shows the fragment's own text instead.
        content.fragments.emplace_back(core::fragment::Mention{text_at(f, "/mention/user_login").value_or(t)});
      } else {
        // Fragment types not handled above are kept as plain text, so their words aren't lost.
        content.fragments.emplace_back(core::fragment::Text{std::move(t)});
      }
    }
  }
  // With no fragments to show, the whole text becomes one, so a filled text always has at least
  // one fragment.
  if (content.fragments.empty() && !content.text.empty()) content.fragments.emplace_back(core::fragment::Text{content.text});
  return content;
}

core::Event event_from_notification(std::string_view type, std::string_view message_id, const json::Value& event,
                                    std::int64_t now_ms, std::string_view emote_host) {
  core::Event out;
  out.platform = core::Platform::Twitch;
  // The notification's id is the default source; chat_message may replace it further down.
  out.source_id = std::string(message_id);
  // Both times are the caller's clock; no timestamp is read from the payload.
  out.occurred_at = now_ms;
  out.received_at = now_ms;
  out.origin = core::EventOrigin::Live;
  auto anonymous = [] { return core::anonymous_actor(core::Platform::Twitch); };
  if (type == "channel.chat.message") {
    out.kind = chat_message(event, out, emote_host);
  } else if (type == "channel.chat.message_delete") {
    out.kind = core::kind::MessageDeleted{text_at(event, "/message_id").value_or("")};
  } else if (type == "channel.chat.clear_user_messages") {
    out.kind = core::kind::UserMessagesCleared{actor_from_payload(event, "target")};
  } else if (type == "channel.follow") {
    out.kind = core::kind::Follow{actor_from_payload(event, "user")};
  } else if (type == "channel.subscribe") {
    // This notification is given a fixed month count of 1; the cumulative count is read in the
    // branch for subscription messages.
    core::kind::Subscription s{actor_from_payload(event, "user"), tier_of(event), 1, std::nullopt, std::nullopt};
    // The event's user is the one who receives the gift, and no giver is read here, so the giver
    // is entered as anonymous.
    if (flag_at(event, "/is_gift")) s.gifted_by = anonymous();
    out.kind = std::move(s);
  } else if (type == "channel.subscription.message") {
    core::kind::Subscription s{actor_from_payload(event, "user"), tier_of(event),
                               at_least_one(count_at(event, "/cumulative_months")), std::nullopt, std::nullopt};
    if (const auto* message = connector::find_at(event, "/message")) {
      auto content = chat_content_from_message(*message, emote_host);
      // A message with an empty text is dropped, so that `message` is set only when there is
      // something to show.
      if (!content.text.empty()) s.message = std::move(content);
    }
    out.kind = std::move(s);
  } else if (type == "channel.subscription.gift") {
    // The flag is checked first, so an anonymous gift never takes a name from the payload.
    out.kind = core::kind::GiftBatch{flag_at(event, "/is_anonymous") ? anonymous() : actor_from_payload(event, "user"),
                                     tier_of(event), at_least_one(count_at(event, "/total"))};
  } else if (type == "channel.cheer") {
    core::kind::PlatformGift g;
    g.actor = flag_at(event, "/is_anonymous") ? anonymous() : actor_from_payload(event, "user");
    g.value = core::PlatformValue{core::ValueUnit{core::ValueUnit::Kind::Bits, {}}, count_at(event, "/bits").value_or(0)};
    if (auto text = filled_text_at(event, "/message")) g.message = core::content_from_text(*text);
    out.kind = std::move(g);
  } else if (type == "channel.raid") {
    const auto viewers = count_at(event, "/viewers").value_or(0);
    // A viewer count beyond 32 bits is held at the largest value instead of wrapping round in the
    // cast.
    out.kind = core::kind::Raid{actor_from_payload(event, "from_broadcaster"),
                                static_cast<std::uint32_t>(std::min<std::uint64_t>(viewers, UINT32_MAX))};
  } else if (type == "channel.channel_points_custom_reward_redemption.add") {
    out.kind = core::kind::RewardRedemption{actor_from_payload(event, "user"),
                                            text_at(event, "/reward/title").value_or("a reward"),
                                            count_at(event, "/reward/cost").value_or(0),
                                            filled_text_at(event, "/user_input")};
  } else if (type == "channel.ban") {
    out.kind = core::kind::Ban{actor_from_payload(event, "user"), filled_text_at(event, "/reason"), std::nullopt};
  } else if (type == "stream.online") {
    out.kind = core::kind::StreamOnline{std::nullopt};
  } else if (type == "stream.offline") {
    out.kind = core::kind::StreamOffline{};
  } else if (type == "channel.ad_break.begin") {
    const auto seconds = count_at(event, "/duration_seconds").value_or(0);
    // Unlike the raid's viewers, a length beyond 32 bits becomes 0, the same as a missing one.
    out.kind = core::kind::AdBreak{seconds > UINT32_MAX ? 0u : static_cast<std::uint32_t>(seconds)};
  } else if (type == "channel.poll.begin" || type == "channel.poll.progress" || type == "channel.poll.end") {
    out.kind = native_poll(type, event);
  } else {
    out.kind = core::kind::Unknown{std::string(type)};
    // Types without a branch of their own carry a copy of the whole payload, so that nothing of it
    // is lost.
    out.raw = json::Box<json::Value>(event);
  }
  return out;
}

}  // namespace corvalith::twitch
