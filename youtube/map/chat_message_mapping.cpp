/*
 * Chooses an event by the snippet's type number, then fills it from the matching detail.
 * map_youtube_chat_message asks kind_of for the event's content and adds platform, times and
 * source id; kind_of in turn leans on the helpers for authors, tiers, money and poll counts. Type
 * and detail arrive separately, so most kinds that need a detail give no event when it is missing
 * or of another kind. An empty optional means "nothing to report" rather than an error. The
 * functions keep no shared state, and parse_chat_time_ms stands apart from the mapping path.
 */
#include "youtube/map/chat_message_mapping.hpp"

#include <limits>
#include <string>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "connector/calendar.hpp"
#include "core/model/actor.hpp"
#include "core/model/chat_content.hpp"
#include "core/model/currency.hpp"

namespace corvalith::youtube {

namespace {

// Values of the snippet's type as sent on the wire, so they must not be renumbered. A type not
// listed here ends in the default branch of kind_of.
constexpr std::int32_t kText = 1;
constexpr std::int32_t kTombstone = 2;
constexpr std::int32_t kChatEnded = 4;
constexpr std::int32_t kNewSponsor = 7;
constexpr std::int32_t kUserBanned = 10;
constexpr std::int32_t kSuperChat = 15;
constexpr std::int32_t kSuperSticker = 16;
constexpr std::int32_t kMilestone = 17;
constexpr std::int32_t kGifting = 18;
constexpr std::int32_t kGiftReceived = 19;
constexpr std::int32_t kPoll = 20;
constexpr std::int32_t kGift = 21;
// A poll status, not a message type; it shares the number 2 with kTombstone but is compared only
// with the poll detail's status.
constexpr std::int32_t kPollEnded = 2;

// A string may be sent and still be empty; callers use this to treat that the same as not sent.
bool filled(const std::optional<std::string>& s) { return s && !s->empty(); }

// Without author details the author is the anonymous actor. With them, an absent or empty name
// becomes "Someone", and an empty channel id is left unset so that it can't pass for a real one.
core::Actor author_of(const LiveChatMessage& message) {
  if (!message.author_details) return core::anonymous_actor(core::Platform::Youtube);
  const auto& a = *message.author_details;
  core::Actor actor;
  actor.platform = core::Platform::Youtube;
  actor.display_name = filled(a.display_name) ? *a.display_name : "Someone";
  if (filled(a.channel_id)) actor.id = a.channel_id;
  actor.avatar_url = a.profile_image_url;
  // Roles add up, so a moderator who is also a member carries both bits; an absent flag adds
  // nothing.
  if (a.is_chat_owner.value_or(false)) actor.roles |= core::role::BROADCASTER;
  if (a.is_chat_moderator.value_or(false)) actor.roles |= core::role::MODERATOR;
  if (a.is_chat_sponsor.value_or(false)) actor.roles |= core::role::MEMBER;
  if (a.is_verified.value_or(false)) actor.roles |= core::role::VERIFIED;
  return actor;
}

// An absent or empty comment gives no content at all, so a paid message without words differs from
// one with text.
std::optional<core::Content> comment(const std::optional<std::string>& text) {
  if (!filled(text)) return std::nullopt;
  return core::content_from_text(*text);
}

template <class Detail>
const Detail* detail_of(const LiveChatMessageSnippet& snippet) {
  // Points into the snippet, so the result must not outlive it; null when the variant holds
  // another kind or nothing.
  return std::get_if<Detail>(&snippet.displayed_content);
}

std::optional<core::EventKind> kind_of(const LiveChatMessage& message, const LiveChatMessageSnippet& snippet) {
  if (!snippet.type) return std::nullopt;
  switch (*snippet.type) {
    case kText: {
      // A missing detail drops the message, but a detail without text still gives a chat line with
      // empty content.
      const auto* d = detail_of<LiveChatTextMessageDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      return core::EventKind::ChatMessage{author_of(message), core::content_from_text(d->message_text.value_or("")),
                                          std::nullopt, false};
    }
    case kTombstone:
      // The deletion event consists of this id alone, so without one there is nothing to report.
      if (!filled(message.id)) return std::nullopt;
      return core::EventKind::MessageDeleted{*message.id};
    case kChatEnded: return core::EventKind::StreamOffline{};
    case kNewSponsor: {
      // A missing detail is tolerated here, unlike in the other kinds that read one: the
      // subscription goes out with the "Member" tier and one month.
      const auto* d = detail_of<LiveChatNewSponsorDetails>(snippet);
      return core::EventKind::Subscription{author_of(message), member_tier(d ? d->member_level_name : std::nullopt),
                                           1, std::nullopt, std::nullopt};
    }
    case kUserBanned: {
      const auto* d = detail_of<LiveChatUserBannedMessageDetails>(snippet);
      // The event is about the banned user, not the message's author, so without that profile no
      // ban can be reported.
      if (d == nullptr || !d->banned_user_details) return std::nullopt;
      return core::EventKind::Ban{actor_from_channel_profile(*d->banned_user_details), std::nullopt, std::nullopt};
    }
    case kSuperChat: {
      const auto* d = detail_of<LiveChatSuperChatDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      return core::EventKind::PaidMessage{
          author_of(message),
          money_from_micros(static_cast<std::uint64_t>(d->amount_micros.value_or(0)), d->currency.value_or("")),
          comment(d->user_comment), std::nullopt};
    }
    case kSuperSticker: {
      const auto* d = detail_of<LiveChatSuperStickerDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      std::optional<core::Content> content;
      // The picture's alternative text stands in for a comment. It only has to be present: an
      // empty one still gives content, whereas comment() would give none.
      if (d->super_sticker_metadata && d->super_sticker_metadata->alt_text) {
        content = core::content_from_text(*d->super_sticker_metadata->alt_text);
      }
      return core::EventKind::PaidMessage{
          author_of(message),
          money_from_micros(static_cast<std::uint64_t>(d->amount_micros.value_or(0)), d->currency.value_or("")),
          std::move(content), std::nullopt};
    }
    case kMilestone: {
      const auto* d = detail_of<LiveChatMemberMilestoneChatDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      const std::int32_t m = d->member_month.value_or(1);
      // Clamped before the cast, because -1 converted to unsigned would become 4294967295 months.
      const std::uint32_t months = m <= 0 ? 1u : static_cast<std::uint32_t>(m);
      return core::EventKind::Subscription{author_of(message), member_tier(d->member_level_name), months,
                                           comment(d->user_comment), std::nullopt};
    }
    case kGifting: {
      const auto* d = detail_of<LiveChatMembershipGiftingDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      const std::int32_t n = d->gift_memberships_count.value_or(1);
      // Absent, zero, negative and 1 all count as a single gift; the check comes before the cast
      // so that a negative count can't turn into a huge one.
      return core::EventKind::GiftBatch{author_of(message), member_tier(d->gift_memberships_level_name),
                                        n >= 2 ? static_cast<std::uint32_t>(n) : 1u};
    }
    case kGiftReceived: {
      const auto* d = detail_of<LiveChatGiftMembershipReceivedDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      // The message's author is the one who receives the membership. The gifter is known only by
      // channel id, which stays unset if the detail has none.
      core::Actor gifter = core::anonymous_actor(core::Platform::Youtube);
      gifter.id = d->gifter_channel_id;
      return core::EventKind::Subscription{author_of(message), member_tier(d->member_level_name), 1, std::nullopt,
                                           std::move(gifter)};
    }
    case kPoll: {
      const auto* d = detail_of<LiveChatPollDetails>(snippet);
      if (d == nullptr || !filled(message.id)) return std::nullopt;
      // Without metadata the poll is still reported, with an empty list of counts. An absent
      // status compares unequal to kPollEnded, so the poll counts as running.
      return core::EventKind::NativePoll{*message.id, d->metadata ? poll_counts(d->metadata->options)
                                                                  : std::vector<std::uint64_t>{},
                                         d->status == kPollEnded};
    }
    case kGift: {
      const auto* d = detail_of<LiveChatGiftDetails>(snippet);
      if (d == nullptr) return std::nullopt;
      // The test with value_or also guards the dereference: an absent amount reads as 0 and never
      // reaches it. Negative amounts become 0 too.
      const std::int64_t jewels = d->jewels_amount.value_or(0) >= 1 ? *d->jewels_amount : 0;
      // An absent combo or one below 2 counts once. Both factors are widened to 64 bits, so the
      // product of two 32-bit values can't overflow: 50 jewels with a combo of 3 give 150.
      const std::int64_t combo = d->combo_count.value_or(1) >= 2 ? *d->combo_count : 1;
      return core::EventKind::PlatformGift{
          author_of(message),
          core::PlatformValue{core::ValueUnit{core::ValueUnit::Kind::Jewels, {}},
                              static_cast<std::uint64_t>(jewels * combo)},
          std::nullopt};
    }
    // A type this program doesn't know is passed over quietly, so new kinds of message don't
    // disturb the stream.
    default: return std::nullopt;
  }
}

// The two-part id of the kinds that stand for a whole message.
std::optional<std::string_view> suffix_of(const core::EventKind& kind) {
  // The suffix keeps these events apart from one that uses the bare message id: a chat line m1 has
  // source id "m1", a deletion carried by message m1 has "m1#TOMBSTONE". The views point at
  // literals, so they stay valid after the return.
  if (std::holds_alternative<core::EventKind::MessageDeleted>(kind)) return "TOMBSTONE";
  if (std::holds_alternative<core::EventKind::StreamOffline>(kind)) return "CHAT_ENDED_EVENT";
  if (std::holds_alternative<core::EventKind::NativePoll>(kind)) return "POLL_EVENT";
  return std::nullopt;
}

// Reads exactly n digits starting at `at`; a single other character, even a sign or space, refuses
// the field. The caller must make sure at + n lies within the text, as indexing a string_view
// checks nothing.
std::optional<int> digits(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!base::is_ascii_digit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

std::optional<core::Event> map_youtube_chat_message(const LiveChatMessage& message, std::int64_t received_at_ms) {
  if (!message.snippet) return std::nullopt;
  auto kind = kind_of(message, *message.snippet);
  if (!kind) return std::nullopt;
  core::Event event;
  event.platform = core::Platform::Youtube;
  event.occurred_at = received_at_ms;
  event.received_at = received_at_ms;
  event.origin = core::EventOrigin::Live;
  if (filled(message.id)) {
    // Has to run before the kind is moved into the event below, since it inspects which
    // alternative the kind holds.
    const auto suffix = suffix_of(*kind);
    event.source_id = suffix ? *message.id + "#" + std::string(*suffix) : *message.id;
  }
  event.kind = std::move(*kind);
  return event;
}

std::optional<std::int64_t> parse_chat_time_ms(std::string_view text) {
  const std::string_view s = base::trim(text);
  // The length test comes first and makes the fixed positions after it valid to read. Twenty is
  // the 19 characters of "2024-03-01T12:00:00" plus at least one for the zone or fraction.
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' ||
      s[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits(s, 0, 4);
  const auto month = digits(s, 5, 2);
  const auto day = digits(s, 8, 2);
  const auto hour = digits(s, 11, 2);
  const auto minute = digits(s, 14, 2);
  const auto second = digits(s, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // Second 60 is let through for leap seconds; in the sum below it lands on the first second of
  // the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t millis = 0;
  if (s[at] == '.') {
    ++at;
    const std::size_t first = at;
    while (at < s.size() && base::is_ascii_digit(s[at])) ++at;
    // A point must be followed by at least one digit.
    if (at == first) return std::nullopt;
    int scale = 100;
    // Weights the first three digits 100, 10 and 1 and ignores the rest, so ".5" gives 500 and
    // ".1239" gives 123, cut and not rounded.
    for (std::size_t i = first; i < at && i < first + 3; ++i, scale /= 10) millis += (s[i] - '0') * scale;
  }
  // If the text ends after the fraction this is an empty view, which matches neither form below
  // and is refused. A zone is therefore required.
  const std::string_view zone = s.substr(at);
  std::int64_t offset_min = 0;
  if (zone == "Z" || zone == "z") {
    offset_min = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const auto oh = digits(zone, 1, 2);
    const auto om = digits(zone, 4, 2);
    if (!oh || !om) return std::nullopt;
    // Minutes ahead of UTC: "+01:00" gives 60 and "-05:30" gives -330.
    offset_min = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const std::int64_t days =
      connector::days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  // The offset is subtracted because the written time is local: 12:00:00+01:00 is 11:00:00 UTC.
  // The LL suffixes and the 64-bit day count keep the products out of int range.
  return days * 86'400'000 + *hour * 3'600'000LL + *minute * 60'000LL + *second * 1'000LL + millis -
         offset_min * 60'000;
}

core::Money money_from_micros(std::uint64_t micros, std::string_view currency) {
  core::Money money;
  // Upper-cased before the lookup of minor units, so "usd" and "USD" are scaled alike.
  money.currency = base::ascii_upper(currency);
  // Multiplying before dividing keeps the fraction, and 128 bits leave room for it. With two minor
  // digits, 5'990'000 micros become 599'000'000 and then 599; with none, the result is 5.
  unsigned __int128 scaled = micros;
  for (std::uint32_t i = 0; i < core::currency_minor_units(money.currency); ++i) scaled *= 10;
  scaled /= 1'000'000;
  constexpr auto kMax = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
  // The comparison is made in 128 bits before narrowing, so an oversized amount stops at the int64
  // maximum instead of wrapping to a wrong sum.
  money.minor = scaled > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(scaled);
  return money;
}

core::Tier member_tier(const std::optional<std::string>& level_name) {
  const std::string name = filled(level_name) ? *level_name : "Member";
  // The first value is the lower-cased name, the second the name as sent: "Gold" gives "gold" and
  // "Gold". Levels that differ only in case thus share the first.
  return core::Tier::Level{base::to_lower(name), name};
}

std::vector<std::uint64_t> poll_counts(const std::vector<PollOption>& options) {
  std::vector<std::uint64_t> counts;
  counts.reserve(options.size());
  // Pushes one count for each option, even without votes, so positions keep matching the poll's
  // options: tallies of 3, absent and -1 give 3, 0, 0.
  for (const auto& o : options) counts.push_back(o.tally.value_or(0) > 0 ? static_cast<std::uint64_t>(*o.tally) : 0);
  return counts;
}

core::Actor actor_from_channel_profile(const ChannelProfileDetails& profile) {
  core::Actor actor;
  actor.platform = core::Platform::Youtube;
  actor.id = profile.channel_id;
  // Only an absent name is replaced here; an empty one is kept as sent. The profile has no role
  // flags, so none are set.
  actor.display_name = profile.display_name.value_or("Someone");
  actor.avatar_url = profile.profile_image_url;
  return actor;
}

}  // namespace corvalith::youtube
