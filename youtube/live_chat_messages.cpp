/*
 * Decodes YouTube's live chat messages from the protobuf wire format into plain records, without
 * generated code. A Cursor walks the bytes; each_member reads one key after another and hands it
 * to the merge overload of the record, which picks a reader by field number or skips the field.
 * Nested messages get a Cursor of their own, bounded to their length, and go through merge again.
 * The first failure stops the decoding and collects its path on the way out, which to_text turns
 * into a sentence. Nothing is shared between calls; all state is in the Cursor and the record
 * being filled.
 */
#include "youtube/live_chat_messages.hpp"

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace corvalith::youtube {

namespace {

using Status = std::expected<void, LiveChatDecodeError>;

// The wire types of protobuf, held in the low three bits of a key. They tell how long a value is,
// which is what lets skip() pass a field it doesn't know.
constexpr std::uint32_t kVarint = 0;
constexpr std::uint32_t kFixed64 = 1;
constexpr std::uint32_t kLength = 2;
constexpr std::uint32_t kStartGroup = 3;
constexpr std::uint32_t kEndGroup = 4;
constexpr std::uint32_t kFixed32 = 5;

// The unread bytes from p up to, not including, end, with the nesting depth they stand at. It
// points into the caller's buffer and owns nothing, so the buffer must outlive the decoding.
struct Cursor {
  const std::uint8_t* p;
  const std::uint8_t* end;
  int depth;
};

// A key split into its parts: 0x1A is 26, so the field is 26 >> 3 = 3 and the wire type 26 & 7 =
// 2.
struct Key {
  std::uint32_t field;
  std::uint32_t wire;
};

// The path starts out empty; at() fills it while the failure returns through the callers.
Status fail(WireErrorKind kind) { return std::unexpected(LiveChatDecodeError{kind, {}}); }

// The member's place, added as the failure travels outwards.
Status at(Status s, std::string_view message, std::string_view member) {
  // Each level appends its step after those of the levels inside it, so the path runs from the
  // innermost member outwards.
  if (!s) s.error().path.push_back({message, member});
  return s;
}

// Seven bits per byte, lowest group first, with the high bit set on each byte but the last: AC 02
// gives 0x2C + (2 << 7) = 300. False means the bytes ran out or the tenth byte still asked for
// more; the callers report both as Truncated.
bool read_varint(Cursor& c, std::uint64_t& out) {
  out = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (c.p == c.end) return false;
    const std::uint8_t b = *c.p++;
    // Widened before the shift, as the later groups would not fit in an int. In the tenth byte the
    // shift is 63, so just its lowest bit survives.
    out |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;  // more than ten bytes
}

Status read_key(Cursor& c, Key& key) {
  std::uint64_t v = 0;
  if (!read_varint(c, v)) return fail(WireErrorKind::Truncated);
  // A key fits in 32 bits. Checking it first means that the casts below can't cut off bits and
  // turn a bad key into a valid field number.
  if (v > 0xFFFF'FFFFu) return fail(WireErrorKind::InvalidTag);
  key.wire = static_cast<std::uint32_t>(v & 7);
  key.field = static_cast<std::uint32_t>(v >> 3);
  if (key.wire == 6 || key.wire == 7) return fail(WireErrorKind::InvalidWireType);
  if (key.field == 0) return fail(WireErrorKind::InvalidTag);
  return {};
}

// Reads a length and cuts out that many bytes as inner, one level deeper. The outer cursor moves
// past them at once, so it stands at the next key whether or not inner is read.
Status take_length(Cursor& c, Cursor& inner) {
  std::uint64_t n = 0;
  if (!read_varint(c, n)) return fail(WireErrorKind::Truncated);
  // Compared with the bytes left, before the pointer is moved: a huge length must not produce a
  // pointer beyond the buffer.
  if (n > static_cast<std::uint64_t>(c.end - c.p)) return fail(WireErrorKind::Truncated);
  inner = Cursor{c.p, c.p + n, c.depth + 1};
  c.p += n;
  return {};
}

// Passes the value of a field that has no case in a merge. The cursor must end exactly behind the
// value, or the next key would be read from the middle of it.
Status skip(Cursor& c, Key key) {
  switch (key.wire) {
    case kVarint: {
      std::uint64_t v = 0;
      return read_varint(c, v) ? Status{} : fail(WireErrorKind::Truncated);
    }
    case kFixed64:
    case kFixed32: {
      // The values aren't needed, so their fixed size alone moves the cursor.
      const std::ptrdiff_t n = key.wire == kFixed64 ? 8 : 4;
      if (c.end - c.p < n) return fail(WireErrorKind::Truncated);
      c.p += n;
      return {};
    }
    case kLength: {
      // The content isn't looked at, so bad UTF-8 or deep nesting inside an unknown field doesn't
      // fail the message.
      Cursor inner{};
      return take_length(c, inner);
    }
    case kStartGroup: {
      // Groups have no length, so they must be walked field by field, and a group inside a group
      // recurses. This limit keeps crafted input from exhausting the stack.
      if (c.depth + 1 > kMaxWireDepth) return fail(WireErrorKind::TooDeep);
      ++c.depth;
      for (;;) {
        if (c.p == c.end) return fail(WireErrorKind::Truncated);
        Key inner{};
        if (auto s = read_key(c, inner); !s) return s;
        if (inner.wire == kEndGroup) {
          // The end must carry the number of the group it closes; otherwise the groups overlap.
          if (inner.field != key.field) return fail(WireErrorKind::InvalidWireType);
          // The same cursor goes on after the group, so its depth is restored; without that,
          // groups standing side by side would add up to TooDeep.
          --c.depth;
          return {};
        }
        if (auto s = skip(c, inner); !s) return s;
      }
    }
    default:  // an end of group without its start
      return fail(WireErrorKind::InvalidWireType);
  }
}

// A known field with another wire type fails the whole decoding; it isn't skipped like an unknown
// one.
Status want(Key key, std::uint32_t wire) {
  return key.wire == wire ? Status{} : fail(WireErrorKind::InvalidWireType);
}

// A repeated field overwrites the earlier value. An empty text still sets the optional, so it can
// be told apart from a field that wasn't sent.
Status text(Cursor& c, Key key, std::optional<std::string>& out) {
  if (auto s = want(key, kLength); !s) return s;
  Cursor inner{};
  if (auto s = take_length(c, inner); !s) return s;
  const std::string_view bytes(reinterpret_cast<const char*>(inner.p), static_cast<std::size_t>(inner.end - inner.p));
  // Checked before out is assigned, so a failure leaves the earlier value in place.
  if (!base::valid_utf8(bytes)) return fail(WireErrorKind::InvalidUtf8);
  out = std::string(bytes);
  return {};
}

// Takes plain varints, without zigzag decoding: a negative int32 comes as a ten-byte varint, and
// the cast brings -1 back from its low 32 bits. As with text, the last copy wins.
template <class T>
Status integer(Cursor& c, Key key, std::optional<T>& out) {
  if (auto s = want(key, kVarint); !s) return s;
  std::uint64_t v = 0;
  if (!read_varint(c, v)) return fail(WireErrorKind::Truncated);
  if constexpr (std::is_same_v<T, bool>) {
    out = v != 0;
  } else {
    out = static_cast<T>(v);  // an int32 keeps the low 32 bits
  }
  return {};
}

// Runs until the cursor meets its end exactly; an empty message is valid and changes nothing. The
// callback must consume the value of the key it gets, by reading or by skipping it.
template <class F>
Status each_member(Cursor& c, F&& member) {
  while (c.p != c.end) {
    Key key{};
    if (auto s = read_key(c, key); !s) return s;
    if (auto s = member(key); !s) return s;
  }
  return {};
}

// A nested message merges into what an earlier copy left.
template <class T>
Status nested(Cursor& c, Key key, T& out);

// Chosen over the general overload when the member is an optional. The record is created before
// its bytes are read, so a nested message of length 0 still counts as present.
template <class T>
Status nested(Cursor& c, Key key, std::optional<T>& out) {
  if (!out) out.emplace();
  return nested(c, key, *out);
}

// For repeated fields: each occurrence adds a new element in order of arrival, where a single
// nested field would merge. If decoding fails, the partly filled element stays in the vector.
template <class T>
Status appended(Cursor& c, Key key, std::vector<T>& out) {
  out.emplace_back();
  return nested(c, key, out.back());
}

// The pattern of the merges below: the case is the field number on the wire, the reader follows
// the member's type, and at() names the place for the error. The default skips, so fields added to
// the schema later don't break the decoding. The numbers are the contract with the sender, the
// names are just for the error text.
Status merge(Cursor& c, PageInfo& m) {
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.total_results), "PageInfo", "total_results");
      case 2: return at(integer(c, k, m.results_per_page), "PageInfo", "results_per_page");
      default: return skip(c, k);
    }
  });
}

// The id is field 101, not 1; a field 1 would be skipped as unknown.
Status merge(Cursor& c, ChannelProfileDetails& m) {
  constexpr std::string_view kName = "ChannelProfileDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 101: return at(text(c, k, m.channel_id), kName, "channel_id");
      case 2: return at(text(c, k, m.channel_url), kName, "channel_url");
      case 3: return at(text(c, k, m.display_name), kName, "display_name");
      case 4: return at(text(c, k, m.profile_image_url), kName, "profile_image_url");
      default: return skip(c, k);
    }
  });
}

Status merge(Cursor& c, SuperStickerMetadata& m) {
  constexpr std::string_view kName = "SuperStickerMetadata";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.sticker_id), kName, "sticker_id");
      case 2: return at(text(c, k, m.alt_text), kName, "alt_text");
      case 3: return at(text(c, k, m.alt_text_language), kName, "alt_text_language");
      default: return skip(c, k);
    }
  });
}

Status merge(Cursor& c, PollOption& m) {
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.option_text), "PollOption", "option_text");
      case 2: return at(integer(c, k, m.tally), "PollOption", "tally");
      default: return skip(c, k);
    }
  });
}

// Options are appended even when the metadata itself comes twice: two copies with two options each
// merge into four.
Status merge(Cursor& c, PollMetadata& m) {
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.question_text), "PollMetadata", "question_text");
      case 2: return at(appended(c, k, m.options), "PollMetadata", "options");
      default: return skip(c, k);
    }
  });
}

// Both parts are stored as they arrive, neither combined nor checked for range.
Status merge(Cursor& c, Duration& m) {
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.seconds), "Duration", "seconds");
      case 2: return at(integer(c, k, m.nanos), "Duration", "nanos");
      default: return skip(c, k);
    }
  });
}

Status merge(Cursor& c, LiveChatTextMessageDetails& m) {
  return each_member(c, [&](Key k) -> Status {
    if (k.field == 1) return at(text(c, k, m.message_text), "LiveChatTextMessageDetails", "message_text");
    return skip(c, k);
  });
}

// Field 3 has no case and is skipped; the duration is field 4.
Status merge(Cursor& c, LiveChatUserBannedMessageDetails& m) {
  constexpr std::string_view kName = "LiveChatUserBannedMessageDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(nested(c, k, m.banned_user_details), kName, "banned_user_details");
      case 2: return at(integer(c, k, m.ban_type), kName, "ban_type");
      case 4: return at(integer(c, k, m.ban_duration_seconds), kName, "ban_duration_seconds");
      default: return skip(c, k);
    }
  });
}

// The amount is in millionths of the currency unit, so 5'000'000 stands for 5; the display string
// is a separate text and isn't derived from it.
Status merge(Cursor& c, LiveChatSuperChatDetails& m) {
  constexpr std::string_view kName = "LiveChatSuperChatDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.amount_micros), kName, "amount_micros");
      case 2: return at(text(c, k, m.currency), kName, "currency");
      case 3: return at(text(c, k, m.amount_display_string), kName, "amount_display_string");
      case 4: return at(text(c, k, m.user_comment), kName, "user_comment");
      case 5: return at(integer(c, k, m.tier), kName, "tier");
      default: return skip(c, k);
    }
  });
}

// Close to the Super Chat record but not the same: the tier is field 4 here and 5 there, so the
// cases can't be copied across.
Status merge(Cursor& c, LiveChatSuperStickerDetails& m) {
  constexpr std::string_view kName = "LiveChatSuperStickerDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.amount_micros), kName, "amount_micros");
      case 2: return at(text(c, k, m.currency), kName, "currency");
      case 3: return at(text(c, k, m.amount_display_string), kName, "amount_display_string");
      case 4: return at(integer(c, k, m.tier), kName, "tier");
      case 5: return at(nested(c, k, m.super_sticker_metadata), kName, "super_sticker_metadata");
      default: return skip(c, k);
    }
  });
}

// is_upgrade is read as a varint like the numbers are; an absent field stays an empty optional
// rather than turning into false.
Status merge(Cursor& c, LiveChatNewSponsorDetails& m) {
  constexpr std::string_view kName = "LiveChatNewSponsorDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.member_level_name), kName, "member_level_name");
      case 2: return at(integer(c, k, m.is_upgrade), kName, "is_upgrade");
      default: return skip(c, k);
    }
  });
}

Status merge(Cursor& c, LiveChatMemberMilestoneChatDetails& m) {
  constexpr std::string_view kName = "LiveChatMemberMilestoneChatDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.member_level_name), kName, "member_level_name");
      case 2: return at(integer(c, k, m.member_month), kName, "member_month");
      case 3: return at(text(c, k, m.user_comment), kName, "user_comment");
      default: return skip(c, k);
    }
  });
}

Status merge(Cursor& c, LiveChatMembershipGiftingDetails& m) {
  constexpr std::string_view kName = "LiveChatMembershipGiftingDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.gift_memberships_count), kName, "gift_memberships_count");
      case 2: return at(text(c, k, m.gift_memberships_level_name), kName, "gift_memberships_level_name");
      default: return skip(c, k);
    }
  });
}

// Two ids point back to the gift: the channel that gave it and the message that announced it. They
// are stored as text and not looked up here.
Status merge(Cursor& c, LiveChatGiftMembershipReceivedDetails& m) {
  constexpr std::string_view kName = "LiveChatGiftMembershipReceivedDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.member_level_name), kName, "member_level_name");
      case 2: return at(text(c, k, m.gifter_channel_id), kName, "gifter_channel_id");
      case 3:
        return at(text(c, k, m.associated_membership_gifting_message_id), kName,
                  "associated_membership_gifting_message_id");
      default: return skip(c, k);
    }
  });
}

// The status is kept as the number sent; a later copy overwrites it, while the metadata merges.
Status merge(Cursor& c, LiveChatPollDetails& m) {
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(nested(c, k, m.metadata), "LiveChatPollDetails", "metadata");
      case 2: return at(integer(c, k, m.status), "LiveChatPollDetails", "status");
      default: return skip(c, k);
    }
  });
}

// The duration is a message of its own and goes through nested(); the other members are plain
// texts and varints.
Status merge(Cursor& c, LiveChatGiftDetails& m) {
  constexpr std::string_view kName = "LiveChatGiftDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(text(c, k, m.gift_name), kName, "gift_name");
      case 2: return at(nested(c, k, m.gift_duration), kName, "gift_duration");
      case 3: return at(integer(c, k, m.jewels_amount), kName, "jewels_amount");
      case 4: return at(text(c, k, m.gift_url), kName, "gift_url");
      case 5: return at(text(c, k, m.alt_text), kName, "alt_text");
      case 6: return at(text(c, k, m.language), kName, "language");
      case 7: return at(integer(c, k, m.has_visual_effect), kName, "has_visual_effect");
      case 8: return at(integer(c, k, m.combo_count), kName, "combo_count");
      default: return skip(c, k);
    }
  });
}

// The same detail merges; another one replaces it with a fresh record.
template <class D>
Status detail(Cursor& c, Key k, DisplayedContent& content) {
  // Replaced before the new bytes are read, so the earlier detail is gone even if the new one
  // fails. Fields 19, 33 and 19 in a row end with a text record built from the last one alone.
  if (!std::holds_alternative<D>(content)) content.emplace<D>();
  return nested(c, k, std::get<D>(content));
}

// The detail fields, 19 and from 22 on, share one variant, so the last kind sent decides what it
// holds. They also share one name in the error path; the step before it tells which record failed,
// unless the failure lies in the detail's own key or length.
Status merge(Cursor& c, LiveChatMessageSnippet& m) {
  constexpr std::string_view kName = "LiveChatMessageSnippet";
  auto& dc = m.displayed_content;
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 1: return at(integer(c, k, m.type), kName, "type");
      case 201: return at(text(c, k, m.live_chat_id), kName, "live_chat_id");
      case 301: return at(text(c, k, m.author_channel_id), kName, "author_channel_id");
      case 4: return at(text(c, k, m.published_at), kName, "published_at");
      case 16: return at(text(c, k, m.display_message), kName, "display_message");
      case 17: return at(integer(c, k, m.has_display_content), kName, "has_display_content");
      case 19: return at(detail<LiveChatTextMessageDetails>(c, k, dc), kName, "displayed_content");
      case 22: return at(detail<LiveChatUserBannedMessageDetails>(c, k, dc), kName, "displayed_content");
      case 27: return at(detail<LiveChatSuperChatDetails>(c, k, dc), kName, "displayed_content");
      case 28: return at(detail<LiveChatSuperStickerDetails>(c, k, dc), kName, "displayed_content");
      case 29: return at(detail<LiveChatNewSponsorDetails>(c, k, dc), kName, "displayed_content");
      case 30: return at(detail<LiveChatMemberMilestoneChatDetails>(c, k, dc), kName, "displayed_content");
      case 31: return at(detail<LiveChatMembershipGiftingDetails>(c, k, dc), kName, "displayed_content");
      case 32: return at(detail<LiveChatGiftMembershipReceivedDetails>(c, k, dc), kName, "displayed_content");
      case 33: return at(detail<LiveChatPollDetails>(c, k, dc), kName, "displayed_content");
      case 34: return at(detail<LiveChatGiftDetails>(c, k, dc), kName, "displayed_content");
      default: return skip(c, k);
    }
  });
}

// The flags have the low numbers 4 to 7, the texts have numbers from 102 up, and the channel id
// stands apart at 10101.
Status merge(Cursor& c, LiveChatMessageAuthorDetails& m) {
  constexpr std::string_view kName = "LiveChatMessageAuthorDetails";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 10101: return at(text(c, k, m.channel_id), kName, "channel_id");
      case 102: return at(text(c, k, m.channel_url), kName, "channel_url");
      case 103: return at(text(c, k, m.display_name), kName, "display_name");
      case 104: return at(text(c, k, m.profile_image_url), kName, "profile_image_url");
      case 4: return at(integer(c, k, m.is_verified), kName, "is_verified");
      case 5: return at(integer(c, k, m.is_chat_owner), kName, "is_chat_owner");
      case 6: return at(integer(c, k, m.is_chat_sponsor), kName, "is_chat_sponsor");
      case 7: return at(integer(c, k, m.is_chat_moderator), kName, "is_chat_moderator");
      default: return skip(c, k);
    }
  });
}

// snippet and author_details are optional parts; a message without them decodes without an error,
// so readers must check for them.
Status merge(Cursor& c, LiveChatMessage& m) {
  constexpr std::string_view kName = "LiveChatMessage";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 101: return at(text(c, k, m.id), kName, "id");
      case 200: return at(text(c, k, m.kind), kName, "kind");
      case 201: return at(text(c, k, m.etag), kName, "etag");
      case 2: return at(nested(c, k, m.snippet), kName, "snippet");
      case 3: return at(nested(c, k, m.author_details), kName, "author_details");
      default: return skip(c, k);
    }
  });
}

// The large field numbers need keys of more than one byte: items is 1007 << 3 | 2 = 8058, sent as
// FA 3E. Each items field adds a message, while repeated copies of active_poll_item merge into
// one.
Status merge(Cursor& c, LiveChatMessageListResponse& m) {
  constexpr std::string_view kName = "LiveChatMessageListResponse";
  return each_member(c, [&](Key k) -> Status {
    switch (k.field) {
      case 2: return at(text(c, k, m.offline_at), kName, "offline_at");
      case 200: return at(text(c, k, m.kind), kName, "kind");
      case 201: return at(text(c, k, m.etag), kName, "etag");
      case 1004: return at(nested(c, k, m.page_info), kName, "page_info");
      case 1007: return at(appended(c, k, m.items), kName, "items");
      case 1008: return at(nested(c, k, m.active_poll_item), kName, "active_poll_item");
      case 100602: return at(text(c, k, m.next_page_token), kName, "next_page_token");
      default: return skip(c, k);
    }
  });
}

// The general case, which the optional and repeated forms end in. The inner cursor ends at the
// nested message's own length, so a damaged one can't read on into its neighbour.
template <class T>
Status nested(Cursor& c, Key key, T& out) {
  if (auto s = want(key, kLength); !s) return s;
  Cursor inner{};
  if (auto s = take_length(c, inner); !s) return s;
  // Checked before merge recurses, with the same limit that skip() applies to groups.
  if (inner.depth > kMaxWireDepth) return fail(WireErrorKind::TooDeep);
  return merge(inner, out);
}

// There is no default case, so the compiler can warn when a new kind has no text; the last return
// covers a value outside the enum.
std::string_view kind_text(WireErrorKind kind) {
  switch (kind) {
    case WireErrorKind::Truncated: return "the message ends inside a value";
    case WireErrorKind::InvalidTag: return "invalid tag";
    case WireErrorKind::InvalidWireType: return "invalid wire type";
    case WireErrorKind::InvalidUtf8: return "text that isn't UTF-8";
    case WireErrorKind::TooDeep: return "nested too deeply";
  }
  return "invalid message";
}

}  // namespace

// Gives, for example, "invalid tag in LiveChatMessage.snippet in
// LiveChatMessageListResponse.items": the cause first, then the path from the inside out.
std::string to_text(const LiveChatDecodeError& e) {
  std::string out(kind_text(e.kind));
  for (const auto& step : e.path) out += fmt::format(" in {}.{}", step.message, step.member);
  return out;
}

// All or nothing: on failure the partly filled response is dropped and just the error returned.
// Empty input is a valid message and gives a response with nothing set.
std::expected<LiveChatMessageListResponse, LiveChatDecodeError> decode_live_chat_response(
    std::span<const std::uint8_t> bytes) {
  LiveChatMessageListResponse out;
  Cursor c{bytes.data(), bytes.data() + bytes.size(), 0};
  if (auto s = merge(c, out); !s) return std::unexpected(std::move(s.error()));
  return out;
}

// Merges into the caller's record, so fields already set stay unless the bytes bring them again.
// On failure the record keeps what was read up to that point.
std::expected<void, LiveChatDecodeError> decode_live_chat_message(std::span<const std::uint8_t> bytes,
                                                                 LiveChatMessage& into) {
  // Starts at depth 1, where an item inside a response would stand, so the same message meets the
  // same nesting limit on both ways in.
  Cursor c{bytes.data(), bytes.data() + bytes.size(), 1};
  return merge(c, into);
}

}  // namespace corvalith::youtube
