/*
 * Checks the live-chat decoder against wire bytes built by hand. Small helpers each return a
 * string of bytes, so nested messages are written from the inside out by passing one helper's
 * result as the body of another. The tests then decode the bytes and compare either the structs or
 * the error's kind and path. They cover order and skipping, merging of repeated members, and the
 * refusals with the nesting limit.
 */
#include "youtube/live_chat_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::youtube {
namespace {

// A tiny wire writer: enough to build the messages YouTube sends.
using Bytes = std::string;

// Seven bits a byte, lowest first, with the high bit set on each byte but the last. 300 gives 0xAC
// 0x02; 0x7F still fits in one byte and 0x80 needs two.
Bytes varint(std::uint64_t v) {
  Bytes out;
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
  return out;
}
// The low three bits hold the wire type and the rest the member number: member 1007 with wire type
// 2 is 8058, written as 0xFA 0x3E.
Bytes key(std::uint64_t field, std::uint32_t wire) { return varint(field << 3 | wire); }
Bytes num(std::uint64_t field, std::uint64_t v) { return key(field, 0) + varint(v); }
Bytes len(std::uint64_t field, const Bytes& body) { return key(field, 2) + varint(body.size()) + body; }

// The span only borrows the bytes. Passing a temporary works because the call ends before the
// temporary dies and the decoded strings own their text.
std::expected<LiveChatMessageListResponse, LiveChatDecodeError> decode(const Bytes& b) {
  return decode_live_chat_response({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
}

// Wraps snippet bytes as member 2 of an item, and that item as member 1007 of the response.
Bytes message(const Bytes& snippet) { return len(1007, len(2, snippet)); }

TEST(LiveChatMessages, DecodesItemsInOrderAndSkipsUnknownMembers) {
  const Bytes author = len(103, "Ann") + num(7, 1) + len(10101, "UC1");
  const Bytes item = len(101, "m1") + len(2, num(1, 9) + len(16, "hi") + len(19, len(1, "hi"))) + len(3, author);
  // The unknown members 995 to 999 cover a varint, a length-delimited value, four and eight fixed
  // bytes and a group. next_page_token and page_info come after them, so skipping one byte too
  // many or too few would spoil the values checked below.
  const Bytes wire = len(201, "etag") + len(1007, item) + len(1007, len(101, "m2")) + len(1007, len(101, "m3")) +
                     num(999, 5) + len(998, "future") + key(997, 5) + "abcd" + key(996, 1) + "12345678" +
                     key(995, 3) + num(1, 1) + key(995, 4) + len(100602, "next") +
                     len(1004, num(1, 4294967297u) + num(2, 5));
  // ASSERT_TRUE guards the dereferences that follow, since reading a value out of a failed result
  // is undefined.
  auto r = decode(wire);
  ASSERT_TRUE(r) << to_text(r.error());
  ASSERT_EQ(r->items.size(), 3u);
  EXPECT_EQ(r->items[0].id, "m1");
  EXPECT_EQ(r->items[2].id, "m3");
  const auto& snippet = r->items[0].snippet.value();
  EXPECT_EQ(snippet.type, 9);  // a number without a name stays
  EXPECT_EQ(snippet.display_message, "hi");
  EXPECT_EQ(std::get<LiveChatTextMessageDetails>(snippet.displayed_content).message_text, "hi");
  EXPECT_EQ(r->items[0].author_details->display_name, "Ann");
  EXPECT_EQ(r->items[0].author_details->is_chat_moderator, true);
  EXPECT_EQ(r->items[0].author_details->channel_id, "UC1");
  EXPECT_EQ(r->next_page_token, "next");
  EXPECT_EQ(r->page_info->total_results, 1);  // the low 32 bits
  EXPECT_EQ(r->page_info->results_per_page, 5);
}

TEST(LiveChatMessages, DetailsMergeWhenAlikeAndTheLaterKindWins) {
  const Bytes first = len(27, num(1, 5'000'000) + len(2, "USD") + len(4, "wow"));
  // Carries a currency and nothing else, so the amount and comment can only survive if the decoder
  // merges instead of starting afresh.
  const Bytes second = len(27, len(2, "EUR"));
  auto merged = decode(message(first + second));
  ASSERT_TRUE(merged) << to_text(merged.error());
  const auto& chat = std::get<LiveChatSuperChatDetails>(merged->items[0].snippet->displayed_content);
  EXPECT_EQ(chat.amount_micros, 5'000'000);
  EXPECT_EQ(chat.currency, "EUR");
  EXPECT_EQ(chat.user_comment, "wow");

  // A text detail after a Super Chat detail switches the variant; std::get would throw here if the
  // first kind had stayed.
  auto replaced = decode(message(first + len(19, len(1, "plain"))));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(std::get<LiveChatTextMessageDetails>(replaced->items[0].snippet->displayed_content).message_text, "plain");

  // The poll item sent twice is one merged message; its options append.
  const Bytes poll = len(2, len(33, len(1, len(1, "Which?") + len(2, len(1, "A")))));
  // The second copy has neither id nor question, only option B, so both must come from the first
  // copy.
  auto polled = decode(len(1008, len(101, "p") + poll) + len(1008, len(2, len(33, len(1, len(2, len(1, "B")))))));
  ASSERT_TRUE(polled) << to_text(polled.error());
  const auto& details = std::get<LiveChatPollDetails>(polled->active_poll_item->snippet->displayed_content);
  EXPECT_EQ(polled->active_poll_item->id, "p");
  EXPECT_EQ(details.metadata->question_text, "Which?");
  ASSERT_EQ(details.metadata->options.size(), 2u);
  EXPECT_EQ(details.metadata->options[1].option_text, "B");
}

TEST(LiveChatMessages, RefusalsNameTheirKindAndPath) {
  struct Case {
    Bytes wire;
    WireErrorKind kind;
    std::vector<WirePathStep> path;
  };
  // Member 16 is a string, so a varint there is the wrong wire type. Both "short" cases promise
  // ten bytes and supply five, but only the known member leaves a path. A group that never ends is
  // truncated, while an end marker without a start is an invalid wire type.
  const Case cases[] = {
      {message(num(16, 1)), WireErrorKind::InvalidWireType,
       {{"LiveChatMessageSnippet", "display_message"}, {"LiveChatMessage", "snippet"},
        {"LiveChatMessageListResponse", "items"}}},
      {message(len(27, len(2, "\xC3("))), WireErrorKind::InvalidUtf8,
       {{"LiveChatSuperChatDetails", "currency"}, {"LiveChatMessageSnippet", "displayed_content"},
        {"LiveChatMessage", "snippet"}, {"LiveChatMessageListResponse", "items"}}},
      {num(0, 1), WireErrorKind::InvalidTag, {}},
      {varint(std::uint64_t{1} << 35), WireErrorKind::InvalidTag, {}},
      {key(5, 6), WireErrorKind::InvalidWireType, {}},
      {key(2, 2) + varint(10) + "short", WireErrorKind::Truncated, {{"LiveChatMessageListResponse", "offline_at"}}},
      {key(700, 2) + varint(10) + "short", WireErrorKind::Truncated, {}},
      {key(995, 3) + num(1, 1), WireErrorKind::Truncated, {}},
      {key(995, 4), WireErrorKind::InvalidWireType, {}},
  };
  for (const auto& c : cases) {
    auto r = decode(c.wire);
    // Must stop the test on an unexpected success, because error() may only be read when the
    // result holds an error.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind) << to_text(r.error());
    EXPECT_EQ(r.error().path, c.path) << to_text(r.error());
  }
  EXPECT_EQ(to_text(decode(message(num(16, 1))).error()),
            "invalid wire type in LiveChatMessageSnippet.display_message in LiveChatMessage.snippet in "
            "LiveChatMessageListResponse.items");

  // Groups nest 100 levels deep at most.
  Bytes deep;
  // A hundred starts followed by a hundred ends put the innermost group at level 100, the last one
  // allowed.
  for (int i = 0; i < 100; ++i) deep += key(900, 3);
  for (int i = 0; i < 100; ++i) deep += key(900, 4);
  EXPECT_TRUE(decode(deep));
  // One more pair around the same bytes makes 101 levels, which tips the result over to TooDeep.
  EXPECT_EQ(decode(key(900, 3) + deep + key(900, 4)).error().kind, WireErrorKind::TooDeep);
}

}  // namespace
}  // namespace corvalith::youtube
