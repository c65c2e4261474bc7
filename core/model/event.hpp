// One audience event and what happened in it. `EventKind` is written as one
// object tagged "type" (the events table keeps that text as its `data`);
// `Event` wraps it with where and when it came from.
//
//   auto kind = event_kind_from_text(data);   // the whole text, nothing after it
//   std::string data = json::to_text(kind);
//   std::string_view name = event_kind_name(kind);     // "chat_message", ...
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/box.hpp"
#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "core/model/actor.hpp"
#include "core/model/chat_content.hpp"
#include "core/model/connector_status.hpp"
#include "core/model/event_values.hpp"
#include "core/model/money.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

namespace kind {

struct ChatMessage {
  Actor actor;
  Content content;
  std::optional<std::string> reply_to;  // id of the message answered
  bool is_action = false;
  bool operator==(const ChatMessage&) const = default;
};
CORVALITH_JSON_RECORD(ChatMessage);

struct MessageDeleted {
  std::string message_id;
  bool operator==(const MessageDeleted&) const = default;
};
CORVALITH_JSON_RECORD(MessageDeleted);

struct UserMessagesCleared {
  Actor target;
  bool operator==(const UserMessagesCleared&) const = default;
};
CORVALITH_JSON_RECORD(UserMessagesCleared);

struct Follow {
  Actor actor;
  bool operator==(const Follow&) const = default;
};
CORVALITH_JSON_RECORD(Follow);

struct Raid {
  Actor from;
  std::uint32_t viewers = 0;
  bool operator==(const Raid&) const = default;
};
CORVALITH_JSON_RECORD(Raid);

struct ViewerCount {
  std::uint64_t count = 0;
  bool operator==(const ViewerCount&) const = default;
};
CORVALITH_JSON_RECORD(ViewerCount);

struct Subscription {
  Actor actor;
  Tier tier;
  std::uint32_t months = 0;
  std::optional<Content> message;
  std::optional<Actor> gifted_by;  // present for a gifted subscription
  bool operator==(const Subscription&) const = default;
};
CORVALITH_JSON_RECORD(Subscription);

struct GiftBatch {
  Actor gifter;
  Tier tier;
  std::uint32_t count = 0;
  bool operator==(const GiftBatch&) const = default;
};
CORVALITH_JSON_RECORD(GiftBatch);

struct PlatformGift {
  Actor actor;
  PlatformValue value;
  std::optional<Content> message;
  bool operator==(const PlatformGift&) const = default;
};
CORVALITH_JSON_RECORD(PlatformGift);

struct PaidMessage {
  Actor actor;
  Money money;
  std::optional<Content> content;
  std::optional<std::string> sticker_url;
  bool operator==(const PaidMessage&) const = default;
};
CORVALITH_JSON_RECORD(PaidMessage);

struct Tip {
  Actor actor;
  Money money;
  std::optional<std::string> message;  // plain text, unlike the other kinds' messages
  TipProvider provider = TipProvider::Razorpay;
  std::string payment_ref;
  TipStatus status = TipStatus::Pending;
  bool operator==(const Tip&) const = default;
};
CORVALITH_JSON_RECORD(Tip);

struct Reversal {
  std::string original_source_id;  // source id of the event taken back
  ReversalReason reason = ReversalReason::Refund;
  bool operator==(const Reversal&) const = default;
};
CORVALITH_JSON_RECORD(Reversal);

struct RewardRedemption {
  Actor actor;
  std::string reward;  // the reward's title
  std::uint64_t cost = 0;
  std::optional<std::string> input;
  bool operator==(const RewardRedemption&) const = default;
};
CORVALITH_JSON_RECORD(RewardRedemption);

struct Ban {
  Actor target;
  std::optional<std::string> reason;
  std::optional<std::int64_t> until;  // as the connector gives it; none for a permanent ban
  bool operator==(const Ban&) const = default;
};
CORVALITH_JSON_RECORD(Ban);

struct Unban {
  Actor target;
  bool operator==(const Unban&) const = default;
};
CORVALITH_JSON_RECORD(Unban);

struct ModeChanged {
  ChatMode mode = ChatMode::FollowersOnly;
  bool enabled = false;
  bool operator==(const ModeChanged&) const = default;
};
CORVALITH_JSON_RECORD(ModeChanged);

struct StreamOnline {
  std::optional<std::string> title;
  bool operator==(const StreamOnline&) const = default;
};
CORVALITH_JSON_RECORD(StreamOnline);

struct StreamOffline {
  bool operator==(const StreamOffline&) const = default;
};

struct AdBreak {
  std::uint32_t seconds = 0;
  bool operator==(const AdBreak&) const = default;
};
CORVALITH_JSON_RECORD(AdBreak);

struct NativePoll {
  std::string poll_id;
  std::vector<std::uint64_t> counts;  // one per choice, in the connector's order
  bool ended = false;
  bool operator==(const NativePoll&) const = default;
};
CORVALITH_JSON_RECORD(NativePoll);

// A connector's change of state; the status's "state" and members stand in
// the kind's own object.
struct Connector {
  ConnectorStatus status;
  bool operator==(const Connector&) const = default;
};
CORVALITH_JSON_RECORD(Connector);

// A platform event that has no kind of its own.
struct Unknown {
  std::string name;
  bool operator==(const Unknown&) const = default;
};
CORVALITH_JSON_RECORD(Unknown);

}  // namespace kind

struct EventKind
    : std::variant<kind::ChatMessage, kind::MessageDeleted, kind::UserMessagesCleared, kind::Follow, kind::Raid,
                   kind::ViewerCount, kind::Subscription, kind::GiftBatch, kind::PlatformGift, kind::PaidMessage,
                   kind::Tip, kind::Reversal, kind::RewardRedemption, kind::Ban, kind::Unban, kind::ModeChanged,
                   kind::StreamOnline, kind::StreamOffline, kind::AdBreak, kind::NativePoll, kind::Connector,
                   kind::Unknown> {
  using variant::variant;
  using ChatMessage = kind::ChatMessage;
  using MessageDeleted = kind::MessageDeleted;
  using UserMessagesCleared = kind::UserMessagesCleared;
  using Follow = kind::Follow;
  using Raid = kind::Raid;
  using ViewerCount = kind::ViewerCount;
  using Subscription = kind::Subscription;
  using GiftBatch = kind::GiftBatch;
  using PlatformGift = kind::PlatformGift;
  using PaidMessage = kind::PaidMessage;
  using Tip = kind::Tip;
  using Reversal = kind::Reversal;
  using RewardRedemption = kind::RewardRedemption;
  using Ban = kind::Ban;
  using Unban = kind::Unban;
  using ModeChanged = kind::ModeChanged;
  using StreamOnline = kind::StreamOnline;
  using StreamOffline = kind::StreamOffline;
  using AdBreak = kind::AdBreak;
  using NativePoll = kind::NativePoll;
  using Connector = kind::Connector;
  using Unknown = kind::Unknown;
};
CORVALITH_JSON_UNION(EventKind);

// Reads a kind from the whole text (the events table's `data`): nothing but
// white space may follow it, and every failure ends with its position.
[[nodiscard]] json::Result<EventKind> event_kind_from_text(std::string_view text);

// The kind's "type" value, which the events table also keeps as `kind`.
std::string_view event_kind_name(const EventKind& k);
// The 22 names in their fixed order.
std::span<const std::string_view> event_kind_names();
// Whether the kind so named belongs to the chat: a message, a message or a
// chatter's messages removed, a ban.
[[nodiscard]] bool is_chat_kind_name(std::string_view name);

// Where an event came from. Test events are samples for the test alerts and
// are never logged.
enum class EventOrigin : std::uint8_t { Live, Backfill, Replay, Test };
CORVALITH_JSON_ENUM(EventOrigin);

// The channel a shared-chat message came from, when not the streamer's own.
struct ChannelRef {
  Platform platform = Platform::Twitch;
  std::string id;
  std::string name;
  bool operator==(const ChannelRef&) const = default;
};
CORVALITH_JSON_RECORD(ChannelRef);

struct Event {
  std::string id;          // the record id the pipeline gives it; empty before
  std::uint64_t seq = 0;   // position in the event log; 0 before intake
  Platform platform = Platform::Twitch;  // of the connector that delivered it
  std::optional<ChannelRef> channel;     // set only for chat relayed from a shared chat
  std::optional<std::string> source_id;  // the platform's own id of the happening
  std::int64_t occurred_at = 0;          // Unix ms
  std::int64_t received_at = 0;          // Unix ms
  EventOrigin origin = EventOrigin::Live;
  EventKind kind;
  json::Box<json::Value> raw;  // as the platform sent it, when kept
  bool operator==(const Event&) const = default;
};
CORVALITH_JSON_RECORD(Event);

inline bool is_live(const Event& e) { return e.origin == EventOrigin::Live; }
inline bool is_shared_chat(const Event& e) { return e.channel.has_value(); }

}  // namespace corvalith::core
