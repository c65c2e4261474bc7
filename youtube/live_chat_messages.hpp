// The messages of YouTube's live-chat streaming call, as its protocol-buffers
// wire form carries them. Every member may be absent; a repeated one starts
// empty. Members the program does not know are skipped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::youtube {

struct PageInfo {
  // The decoder keeps the low 32 bits of a wider varint, so 4294967297 on the wire arrives here as
  // 1.
  std::optional<std::int32_t> total_results;
  std::optional<std::int32_t> results_per_page;
  // Absence counts in the comparison: a total_results that was never sent differs from one sent as
  // 0. The defaulted comparisons of the other messages treat their optional members the same way.
  bool operator==(const PageInfo&) const = default;
};

struct ChannelProfileDetails {
  std::optional<std::string> channel_id;
  std::optional<std::string> channel_url;
  std::optional<std::string> display_name;
  std::optional<std::string> profile_image_url;
  bool operator==(const ChannelProfileDetails&) const = default;
};

struct SuperStickerMetadata {
  std::optional<std::string> sticker_id;
  std::optional<std::string> alt_text;
  std::optional<std::string> alt_text_language;
  bool operator==(const SuperStickerMetadata&) const = default;
};

struct PollOption {
  std::optional<std::string> option_text;
  // Signed and optional as on the wire; poll_counts turns an absent, zero or negative tally into
  // 0.
  std::optional<std::int64_t> tally;
  bool operator==(const PollOption&) const = default;
};

struct PollMetadata {
  std::optional<std::string> question_text;
  // Repeated members append when a message is merged: a poll sent once with option A and again
  // with option B ends with both, in arrival order.
  std::vector<PollOption> options;
  bool operator==(const PollMetadata&) const = default;
};

struct Duration {
  std::optional<std::int64_t> seconds;
  std::optional<std::int32_t> nanos;
  bool operator==(const Duration&) const = default;
};

struct LiveChatTextMessageDetails {
  std::optional<std::string> message_text;
  bool operator==(const LiveChatTextMessageDetails&) const = default;
};

struct LiveChatUserBannedMessageDetails {
  std::optional<ChannelProfileDetails> banned_user_details;
  // The event mapping reads only banned_user_details, so neither this number nor the duration
  // below reaches the ban event.
  std::optional<std::int32_t> ban_type;
  std::optional<std::int64_t> ban_duration_seconds;
  bool operator==(const LiveChatUserBannedMessageDetails&) const = default;
};

struct LiveChatSuperChatDetails {
  // Millionths of one currency unit: 5'000'000 is five units. money_from_micros scales this to the
  // currency's minor units.
  std::optional<std::int64_t> amount_micros;
  std::optional<std::string> currency;
  std::optional<std::string> amount_display_string;
  std::optional<std::string> user_comment;
  std::optional<std::int32_t> tier;
  bool operator==(const LiveChatSuperChatDetails&) const = default;
};

struct LiveChatSuperStickerDetails {
  std::optional<std::int64_t> amount_micros;
  std::optional<std::string> currency;
  std::optional<std::string> amount_display_string;
  std::optional<std::int32_t> tier;
  std::optional<SuperStickerMetadata> super_sticker_metadata;
  bool operator==(const LiveChatSuperStickerDetails&) const = default;
};

struct LiveChatNewSponsorDetails {
  std::optional<std::string> member_level_name;
  // Not read by the event mapping, so an upgrade and a first membership of the same level give the
  // same subscription event.
  std::optional<bool> is_upgrade;
  bool operator==(const LiveChatNewSponsorDetails&) const = default;
};

struct LiveChatMemberMilestoneChatDetails {
  std::optional<std::string> member_level_name;
  // The mapping counts an absent, zero or negative month as 1.
  std::optional<std::int32_t> member_month;
  std::optional<std::string> user_comment;
  bool operator==(const LiveChatMemberMilestoneChatDetails&) const = default;
};

struct LiveChatMembershipGiftingDetails {
  std::optional<std::int32_t> gift_memberships_count;
  std::optional<std::string> gift_memberships_level_name;
  bool operator==(const LiveChatMembershipGiftingDetails&) const = default;
};

struct LiveChatGiftMembershipReceivedDetails {
  std::optional<std::string> member_level_name;
  // The gifter is known by channel id alone; no name or picture comes with it, so the mapping
  // starts from an anonymous actor and fills in this id.
  std::optional<std::string> gifter_channel_id;
  std::optional<std::string> associated_membership_gifting_message_id;
  bool operator==(const LiveChatGiftMembershipReceivedDetails&) const = default;
};

struct LiveChatPollDetails {
  std::optional<PollMetadata> metadata;
  // A raw number. The mapping compares it with 2 to tell an ended poll; an absent status counts as
  // not ended.
  std::optional<std::int32_t> status;
  bool operator==(const LiveChatPollDetails&) const = default;
};

struct LiveChatGiftDetails {
  std::optional<std::string> gift_name;
  std::optional<Duration> gift_duration;
  // Jewels for a single gift; the mapping multiplies them by combo_count to get the value of the
  // whole combo.
  std::optional<std::int32_t> jewels_amount;
  std::optional<std::string> gift_url;
  std::optional<std::string> alt_text;
  std::optional<std::string> language;
  std::optional<bool> has_visual_effect;
  std::optional<std::int32_t> combo_count;
  bool operator==(const LiveChatGiftDetails&) const = default;
};

// At most one detail; monostate when the snippet carries none.
using DisplayedContent =
    std::variant<std::monostate, LiveChatTextMessageDetails, LiveChatUserBannedMessageDetails,
                 LiveChatSuperChatDetails, LiveChatSuperStickerDetails, LiveChatNewSponsorDetails,
                 LiveChatMemberMilestoneChatDetails, LiveChatMembershipGiftingDetails,
                 LiveChatGiftMembershipReceivedDetails, LiveChatPollDetails, LiveChatGiftDetails>;

struct LiveChatMessageSnippet {
  // Arrives separately from displayed_content, and nothing in these structs ties the two together.
  // Code that picks a detail by this number must still check which alternative the variant holds.
  std::optional<std::int32_t> type;  // numbers without a name stay numbers
  std::optional<std::string> live_chat_id;
  std::optional<std::string> author_channel_id;
  // Kept as the text that was sent; parse_chat_time_ms turns such a stamp into Unix milliseconds.
  std::optional<std::string> published_at;
  std::optional<std::string> display_message;
  std::optional<bool> has_display_content;
  // A second detail of the same kind merges into the held one, while a detail of another kind
  // replaces it whole. A Super Chat followed by a text detail therefore leaves only the text.
  DisplayedContent displayed_content;
  bool operator==(const LiveChatMessageSnippet&) const = default;
};

struct LiveChatMessageAuthorDetails {
  std::optional<std::string> channel_id;
  std::optional<std::string> channel_url;
  std::optional<std::string> display_name;
  std::optional<std::string> profile_image_url;
  // An absent flag stays distinct from false here; author_of treats the two alike and grants no
  // role for either.
  std::optional<bool> is_verified;
  std::optional<bool> is_chat_owner;
  std::optional<bool> is_chat_sponsor;
  std::optional<bool> is_chat_moderator;
  bool operator==(const LiveChatMessageAuthorDetails&) const = default;
};

struct LiveChatMessage {
  // Deletion and poll events are built on this id, so the mapping drops those messages when it is
  // absent or empty. Other kinds still give an event, only without a source id.
  std::optional<std::string> id;
  std::optional<std::string> kind;
  std::optional<std::string> etag;
  std::optional<LiveChatMessageSnippet> snippet;
  std::optional<LiveChatMessageAuthorDetails> author_details;
  bool operator==(const LiveChatMessage&) const = default;
};

struct LiveChatMessageListResponse {
  std::optional<std::string> offline_at;
  std::optional<std::string> kind;
  std::optional<std::string> etag;
  std::optional<PageInfo> page_info;
  std::vector<LiveChatMessage> items;
  // A single member, not a list: when it arrives twice, the second copy merges into the first,
  // keeping the id and question the second leaves out.
  std::optional<LiveChatMessage> active_poll_item;
  std::optional<std::string> next_page_token;
  bool operator==(const LiveChatMessageListResponse&) const = default;
};

enum class WireErrorKind : std::uint8_t {
  Truncated,         // a varint or a length runs past the message
  InvalidTag,        // member number 0, or a key above 32 bits
  InvalidWireType,   // 6 or 7, or a known member with a wire type of another kind
  // A string member whose bytes are not valid UTF-8, such as 0xC3 followed by "(", where a
  // continuation byte is required.
  InvalidUtf8,
  TooDeep,           // more than 100 levels of nesting
};

// Both names are views, so whoever fills in a step must point it at text that outlives the error,
// as string literals do.
struct WirePathStep {
  std::string_view message;
  std::string_view member;
  bool operator==(const WirePathStep&) const = default;
};

struct LiveChatDecodeError {
  WireErrorKind kind = WireErrorKind::Truncated;
  // Empty when the failure belongs to no known member, such as a bad tag or a truncated unknown
  // member. Otherwise it climbs outward: currency, displayed_content, snippet, items.
  std::vector<WirePathStep> path;  // innermost member first
};
// Gives the kind, then each step of the path as "message.member", joined by " in " from the
// innermost outward.
[[nodiscard]] std::string to_text(const LiveChatDecodeError& e);

// The limit is inclusive and also covers groups inside skipped members: 100 nested groups decode,
// 101 fail with TooDeep.
inline constexpr int kMaxWireDepth = 100;

// One stream message; nothing of it when any part fails.
[[nodiscard]] std::expected<LiveChatMessageListResponse, LiveChatDecodeError> decode_live_chat_response(
    std::span<const std::uint8_t> bytes);

// Merges the bytes of one length-delimited message into `into`.
[[nodiscard]] std::expected<void, LiveChatDecodeError> decode_live_chat_message(std::span<const std::uint8_t> bytes,
                                                                               LiveChatMessage& into);

}  // namespace corvalith::youtube
