/*
 * Ties the event structs to their JSON text and to the fixed names of the kinds. Each kind's form
 * lists its members, the union form picks the kind by its "type" value, and the event's form nests
 * that union under "kind". One name table, indexed by the variant's position, serves the union's
 * tags, the name lookups and the chat test, so its order has to follow the variant's. Reading a
 * kind from text goes through the union form first and then makes sure that the text has ended.
 */
#include "core/model/event.hpp"

#include <algorithm>
#include <type_traits>

#include "base/json/flatten.hpp"
#include "base/json/form.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

namespace kind {

// The order of the fields is part of the format: members are written in this order, and the array
// form is read by it, as ["ad_break",5] shows for an ad break. Members that aren't optional have
// to be present even where the struct gives them a default, so a chat message without "is_action"
// is refused. StreamOffline has no members and no form here; only the union lists it.
CORVALITH_JSON_RECORD_FORM(ChatMessage, "ChatMessage", field("actor", &ChatMessage::actor),
                           field("content", &ChatMessage::content), field("reply_to", &ChatMessage::reply_to),
                           field("is_action", &ChatMessage::is_action))
CORVALITH_JSON_RECORD_FORM(MessageDeleted, "MessageDeleted", field("message_id", &MessageDeleted::message_id))
CORVALITH_JSON_RECORD_FORM(UserMessagesCleared, "UserMessagesCleared", field("target", &UserMessagesCleared::target))
CORVALITH_JSON_RECORD_FORM(Follow, "Follow", field("actor", &Follow::actor))
CORVALITH_JSON_RECORD_FORM(Raid, "Raid", field("from", &Raid::from), field("viewers", &Raid::viewers))
CORVALITH_JSON_RECORD_FORM(ViewerCount, "ViewerCount", field("count", &ViewerCount::count))
CORVALITH_JSON_RECORD_FORM(Subscription, "Subscription", field("actor", &Subscription::actor),
                           field("tier", &Subscription::tier), field("months", &Subscription::months),
                           field("message", &Subscription::message), field("gifted_by", &Subscription::gifted_by))
CORVALITH_JSON_RECORD_FORM(GiftBatch, "GiftBatch", field("gifter", &GiftBatch::gifter), field("tier", &GiftBatch::tier),
                           field("count", &GiftBatch::count))
CORVALITH_JSON_RECORD_FORM(PlatformGift, "PlatformGift", field("actor", &PlatformGift::actor),
                           field("value", &PlatformGift::value), field("message", &PlatformGift::message))
CORVALITH_JSON_RECORD_FORM(PaidMessage, "PaidMessage", field("actor", &PaidMessage::actor),
                           field("money", &PaidMessage::money), field("content", &PaidMessage::content),
                           field("sticker_url", &PaidMessage::sticker_url))
CORVALITH_JSON_RECORD_FORM(Tip, "Tip", field("actor", &Tip::actor), field("money", &Tip::money),
                           field("message", &Tip::message), field("provider", &Tip::provider),
                           field("payment_ref", &Tip::payment_ref), field("status", &Tip::status))
CORVALITH_JSON_RECORD_FORM(Reversal, "Reversal", field("original_source_id", &Reversal::original_source_id),
                           field("reason", &Reversal::reason))
CORVALITH_JSON_RECORD_FORM(RewardRedemption, "RewardRedemption", field("actor", &RewardRedemption::actor),
                           field("reward", &RewardRedemption::reward), field("cost", &RewardRedemption::cost),
                           field("input", &RewardRedemption::input))
CORVALITH_JSON_RECORD_FORM(Ban, "Ban", field("target", &Ban::target), field("reason", &Ban::reason),
                           field("until", &Ban::until))
CORVALITH_JSON_RECORD_FORM(Unban, "Unban", field("target", &Unban::target))
CORVALITH_JSON_RECORD_FORM(ModeChanged, "ModeChanged", field("mode", &ModeChanged::mode),
                           field("enabled", &ModeChanged::enabled))
CORVALITH_JSON_RECORD_FORM(StreamOnline, "StreamOnline", field("title", &StreamOnline::title))
CORVALITH_JSON_RECORD_FORM(AdBreak, "AdBreak", field("seconds", &AdBreak::seconds))
CORVALITH_JSON_RECORD_FORM(NativePoll, "NativePoll", field("poll_id", &NativePoll::poll_id),
                           field("counts", &NativePoll::counts), field("ended", &NativePoll::ended))
CORVALITH_JSON_FLATTEN_FORM(Connector, "Connector", &Connector::status)
CORVALITH_JSON_RECORD_FORM(Unknown, "Unknown", field("name", &Unknown::name))

}  // namespace kind

namespace {

// The entry at index i names alternative i of EventKind. These texts are also the written "type"
// values, so changing one makes text stored under the old name unreadable.
constexpr std::string_view kKindNames[] = {
    "chat_message", "message_deleted", "user_messages_cleared", "follow", "raid", "viewer_count",
    "subscription", "gift_batch", "platform_gift", "paid_message", "tip", "reversal",
    "reward_redemption", "ban", "unban", "mode_changed", "stream_online", "stream_offline",
    "ad_break", "native_poll", "connector", "unknown"};
// This compares the number of names with the number of alternatives, not their order; a new kind
// has to take the same position in both lists.
static_assert(std::size(kKindNames) == std::variant_size_v<EventKind::variant>);

// Finds a kind's position in the variant at compile time by stepping through the alternatives
// until the type matches: Ban is reached at I = 13. A type that isn't an alternative runs past the
// end of the variant and doesn't compile.
template <class K, std::size_t I = 0>
constexpr std::size_t kind_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, EventKind::variant>, K>) {
    return I;
  } else {
    return kind_index<K, I + 1>();
  }
}

}  // namespace

// The table index beside each type has to equal the type's position in the variant. Otherwise the
// written "type" and event_kind_name, which goes by index(), would disagree for that kind.
CORVALITH_JSON_UNION_FORM(EventKind, "EventKind", json::tag("type"), json::alt<kind::ChatMessage>(kKindNames[0]),
                          json::alt<kind::MessageDeleted>(kKindNames[1]),
                          json::alt<kind::UserMessagesCleared>(kKindNames[2]), json::alt<kind::Follow>(kKindNames[3]),
                          json::alt<kind::Raid>(kKindNames[4]), json::alt<kind::ViewerCount>(kKindNames[5]),
                          json::alt<kind::Subscription>(kKindNames[6]), json::alt<kind::GiftBatch>(kKindNames[7]),
                          json::alt<kind::PlatformGift>(kKindNames[8]), json::alt<kind::PaidMessage>(kKindNames[9]),
                          json::alt<kind::Tip>(kKindNames[10]), json::alt<kind::Reversal>(kKindNames[11]),
                          json::alt<kind::RewardRedemption>(kKindNames[12]), json::alt<kind::Ban>(kKindNames[13]),
                          json::alt<kind::Unban>(kKindNames[14]), json::alt<kind::ModeChanged>(kKindNames[15]),
                          json::alt<kind::StreamOnline>(kKindNames[16]),
                          json::alt<kind::StreamOffline>(kKindNames[17]), json::alt<kind::AdBreak>(kKindNames[18]),
                          json::alt<kind::NativePoll>(kKindNames[19]), json::alt<kind::Connector>(kKindNames[20]),
                          json::alt<kind::Unknown>(kKindNames[21]))

json::Result<EventKind> event_kind_from_text(std::string_view text) {
  json::TextReader r(text);
  // Starts out as an empty ChatMessage, the first alternative, and is returned only after both
  // steps below have succeeded.
  EventKind out;
  // A variant's members are read after the whole object is taken in, so their
  // errors come back without a place: they belong at the object's end.
  if (auto s = json::Codec<EventKind>::read(r, out); !s) return std::unexpected(r.fix_position(std::move(s.error())));
  // Without this check {"type":"ad_break","seconds":5}x would be read as an ad break and the "x"
  // dropped; with it the text fails with "trailing characters".
  if (auto s = r.end(); !s) return std::unexpected(std::move(s.error()));
  return out;
}

// The kind must hold an alternative: a variant left without a value by an exception has no index
// in the table. The view points to static text and doesn't depend on k.
std::string_view event_kind_name(const EventKind& k) { return kKindNames[k.index()]; }

std::span<const std::string_view> event_kind_names() { return kKindNames; }

// The chat kinds are picked by type, giving the indexes 0, 1, 2 and 13, so this follows the table
// if a name changes. Names are compared exactly, and an unban doesn't count.
bool is_chat_kind_name(std::string_view name) {
  constexpr std::size_t kChat[] = {kind_index<kind::ChatMessage>(), kind_index<kind::MessageDeleted>(),
                                   kind_index<kind::UserMessagesCleared>(), kind_index<kind::Ban>()};
  return std::ranges::any_of(kChat, [&](std::size_t i) { return kKindNames[i] == name; });
}

// The names pair with the enumerators by position, so they have to be kept in the order of the
// enum's declaration.
CORVALITH_JSON_ENUM_FORM(EventOrigin, "live", "backfill", "replay", "test")

CORVALITH_JSON_RECORD_FORM(ChannelRef, "ChannelRef", field("platform", &ChannelRef::platform),
                           field("id", &ChannelRef::id), field("name", &ChannelRef::name))

CORVALITH_JSON_RECORD_FORM(Event, "Event", field("id", &Event::id, json::kDefault),
                           field("seq", &Event::seq, json::kDefault), field("platform", &Event::platform),
                           field("channel", &Event::channel), field("source_id", &Event::source_id),
                           field("occurred_at", &Event::occurred_at), field("received_at", &Event::received_at),
                           field("origin", &Event::origin), field("kind", &Event::kind),
                           field("raw", &Event::raw, json::kSkipNone))

}  // namespace corvalith::core
