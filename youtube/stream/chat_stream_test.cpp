/*
 * Drives the chat stream against a scripted fake server and checks how the ending of a connection
 * turns into a retry or a final `ChatStreamEnd`. The `ChatStreamWire` tests need no server and
 * check the request bytes, the answer decoder and the sorting of exhausted statuses on their own.
 * A test that goes through `run` scripts the fake's connections first, lets the stream finish, and
 * then compares the end, the drained events, the calls the fake saw and the waits. One script
 * entry stands for one connection, so the order of entries is the order of reconnects. Waits are
 * recorded instead of slept, so back-off lengths are checked without time passing.
 */
#include "youtube/stream/chat_stream.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "youtube/live_chat_messages.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::answer_bytes;
using testing::FakeChatCall;
using testing::poll_message;
using testing::rfc3339;
using testing::text_message;
namespace pb = testing::pb;

// Pins the exact bytes and then has protoc's parser read them back, so a mistake made both in the
// encoder and in the golden string would still show.
TEST(ChatStreamWire, TheRequestHasItsFixedBytesAndProtocReadsThem) {
  const std::string bytes = encode_chat_stream_request("chat-1", std::string("tok"));
  // A tag is the field number times 8 plus the wire type: 0x0a is field 1 as bytes, and 0x18 0x40
  // is field 3 with the value 64. The two-byte tag 0x9a 0x06 reads 26 + 6 * 128 = 794 = 99 * 8 +
  // 2, so the page token is field 99; 0xa2 0x06 gives 802, field 100, repeated for each part. The
  // literals are split because a hex escape would otherwise take in a following letter such as the
  // "c" of "chat-1".
  const std::string golden = std::string("\x0a\x06" "chat-1" "\x18\x40" "\x9a\x06\x03" "tok") +
                             "\xa2\x06\x02" "id" "\xa2\x06\x07" "snippet" "\xa2\x06\x0d" "authorDetails";
  EXPECT_EQ(bytes, golden);
  pb::LiveChatMessageListRequest parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.live_chat_id(), "chat-1");
  EXPECT_EQ(parsed.profile_image_size(), 64u);
  EXPECT_EQ(parsed.page_token(), "tok");
  // Fields the encoder doesn't use must be absent from the wire, not sent as zero or empty.
  EXPECT_FALSE(parsed.has_hl());
  EXPECT_FALSE(parsed.has_max_results());
  ASSERT_EQ(parsed.part_size(), 3);
  EXPECT_EQ(parsed.part(2), "authorDetails");
  // Without a token the whole field is left out. No other byte of this request is 0x9a, so looking
  // for that one byte is enough.
  EXPECT_FALSE(encode_chat_stream_request("c", std::nullopt).contains('\x9a'));
}

// The opposite direction to the request test: protoc's classes write the answer and the program's
// own decoder reads it. The three items fill different detail members, so the decoder has to
// choose a different alternative of `displayed_content` for each.
TEST(ChatStreamWire, ProtocsEncodingOfEveryReadMemberDecodesAlike) {
  pb::LiveChatMessageListResponse r;
  r.set_offline_at("2026-01-01T00:00:00Z");
  r.set_next_page_token("next");
  r.mutable_page_info()->set_total_results(3);
  auto* m = r.add_items();
  m->set_id("m1");
  auto* a = m->mutable_author_details();
  a->set_channel_id("UC1");
  a->set_display_name("Ann");
  a->set_is_chat_moderator(true);
  // Setting an empty string still marks the field as present, so it travels with length 0 and has
  // to come back as "" instead of as missing. `is_chat_owner` is never set and covers the other
  // case.
  a->set_profile_image_url("");
  auto* sc = m->mutable_snippet();
  sc->set_type(15);
  sc->set_published_at("2026-01-01T00:00:00Z");
  sc->set_author_channel_id("UC1");
  sc->mutable_super_chat_details()->set_amount_micros(5'000'000);
  sc->mutable_super_chat_details()->set_currency("usd");
  sc->mutable_super_chat_details()->set_user_comment("hi");
  auto* banned = r.add_items()->mutable_snippet();
  banned->set_type(10);
  banned->mutable_user_banned_details()->mutable_banned_user_details()->set_channel_id("UC9");
  banned->mutable_user_banned_details()->set_ban_duration_seconds(300);
  auto* gift = r.add_items()->mutable_snippet();
  gift->set_type(21);
  gift->mutable_gift_details()->set_jewels_amount(5);
  gift->mutable_gift_details()->set_combo_count(3);
  gift->mutable_gift_details()->mutable_gift_duration()->set_seconds(9);
  *r.mutable_active_poll_item() = poll_message("p1", {3, 0}, false);

  const std::string bytes = answer_bytes(r);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The span only borrows `bytes`, so that string must live at least as long as the decode call.
  const auto decoded = decode_live_chat_response(std::span(data, bytes.size()));
  ASSERT_TRUE(decoded) << to_text(decoded.error());
  EXPECT_EQ(decoded->offline_at, "2026-01-01T00:00:00Z");
  EXPECT_EQ(decoded->next_page_token, "next");
  EXPECT_EQ(decoded->page_info->total_results, 3);
  ASSERT_EQ(decoded->items.size(), 3u);
  const auto& first = decoded->items[0];
  EXPECT_EQ(first.author_details->is_chat_moderator, true);
  EXPECT_EQ(first.author_details->profile_image_url, "");  // present though empty
  EXPECT_FALSE(first.author_details->is_chat_owner.has_value());
  // `std::get` throws when the decoder picked another alternative, which fails the test here
  // instead of comparing wrong data.
  const auto& paid = std::get<LiveChatSuperChatDetails>(first.snippet->displayed_content);
  EXPECT_EQ(paid.amount_micros, 5'000'000);
  EXPECT_EQ(paid.currency, "usd");
  EXPECT_EQ(paid.user_comment, "hi");
  const auto& ban = std::get<LiveChatUserBannedMessageDetails>(decoded->items[1].snippet->displayed_content);
  EXPECT_EQ(ban.banned_user_details->channel_id, "UC9");
  EXPECT_EQ(ban.ban_duration_seconds, 300);
  const auto& jewels = std::get<LiveChatGiftDetails>(decoded->items[2].snippet->displayed_content);
  EXPECT_EQ(jewels.combo_count, 3);
  EXPECT_EQ(jewels.gift_duration->seconds, 9);
  const auto& poll = std::get<LiveChatPollDetails>(decoded->active_poll_item->snippet->displayed_content);
  // The second option was given a count of 0 and must still be listed, or the tallies would no
  // longer line up with the options.
  ASSERT_EQ(poll.metadata->options.size(), 2u);
  EXPECT_EQ(poll.metadata->options[1].tally, 0);
}

// The match ignores case and looks inside the text: "QUOTA" and "Daily Limit" both mean the quota
// is used up, while other wording is taken as a short pause of 5 s.
TEST(ChatStreamWire, ExhaustedStatusesTellTheQuotaFromAPause) {
  EXPECT_EQ(classify_exhausted_status("Daily Limit Exceeded"), ChatStreamEnd(chat_stream_end::QuotaUsedUp{}));
  EXPECT_EQ(classify_exhausted_status("the QUOTA is gone"), ChatStreamEnd(chat_stream_end::QuotaUsedUp{}));
  EXPECT_EQ(classify_exhausted_status("too many requests"),
            ChatStreamEnd(chat_stream_end::RetryAfter{std::chrono::seconds(5)}));
}

// Holds the fake server, the task runner and the recorded waits for one test. The fixture is built
// anew for each test, so token counts and waits start from zero.
class ChatStreamTest : public ::testing::Test {
 protected:
  struct Outcome {
    ChatStreamEnd end;
    std::vector<core::Event> events;
  };

  // Runs the stream to its end and gathers what it sent.
  Outcome run(std::optional<TrackedPoll>& tracked, std::size_t queue = 64, bool close_queue = false) {
    auto api = fake_.api();
    // A coroutine lambda reads its captures through the closure object, so `body` has to be a
    // named local that outlives `runner_.run`; awaiting a temporary closure would leave them
    // dangling.
    auto body = [&, api]() -> async::Task<Outcome> {
      // Nothing reads the queue until the stream has ended, so `queue` must have room for the
      // events a test expects, or the stream would wait for space that never comes.
      auto [tx, rx] = async::bounded_queue<core::Event>(queue);
      // Closing the receiver before the stream starts makes its first send fail.
      if (close_queue) rx.close();
      auto stream = run_youtube_chat_stream(api, "chat-1", tx, tracked, options());
      auto end = co_await std::move(stream);
      Outcome out{std::move(end), {}};
      // Lets go of this scope's sender so that `recv` can report the end of the queue; otherwise
      // the loop below would wait forever after the last event.
      tx = {};
      while (auto e = co_await rx.recv()) out.events.push_back(std::move(*e));
      co_return out;
    };
    return runner_.run(body());
  }
  // For tests that start without a poll and don't look at what is left in `tracked` afterwards.
  Outcome run() {
    std::optional<TrackedPoll> tracked;
    return run(tracked);
  }
  ChatStreamOptions options() {
    // Stands in for the real sleep and returns at once, keeping the length asked for. The lock
    // covers `waits_` while the runner executes the stream; the tests read it only after `run` has
    // returned.
    return {.wait = [this](std::chrono::milliseconds d) -> async::Task<void> {
      std::lock_guard lock(mutex_);
      waits_.push_back(d);
      co_return;
    }};
  }
  // Throws for an event of another kind, so a wrong event fails the test.
  static std::string text_of(const core::Event& e) {
    return std::get<core::EventKind::ChatMessage>(e.kind).content.text;
  }

  testing::FakeYoutube fake_;
  base::testing::TaskRunner runner_;
  std::mutex mutex_;
  // In the order they were asked for, and added up over repeated runs within one test.
  std::vector<std::chrono::milliseconds> waits_;
};

// The age of a message matters only in the first answer: 10 s old counts as backfill and 2 s old
// as live, while a message with no time is backfill. In the second answer even a message 60 s old
// is live, because it arrived while the stream was being followed.
TEST_F(ChatStreamTest, FirstAnswerOldMessagesAreBackfillAndTheRestLiveInOrder) {
  const std::int64_t now = base::now_unix_ms();
  pb::LiveChatMessageListResponse first;
  first.set_next_page_token("page-1");
  *first.add_items() = text_message("a", "old", rfc3339(now - 10'000));
  *first.add_items() = text_message("b", "recent", rfc3339(now - 2'000));
  *first.add_items() = text_message("c", "no time");
  pb::LiveChatMessageListResponse second;  // no token: the first one stays
  *second.add_items() = text_message("d", "later but old", rfc3339(now - 60'000));
  fake_.chat.script({{.messages = {answer_bytes(first), answer_bytes(second)}},  // then a clean end: a drop
                     {.status = 5, .status_message = "chat gone"}});

  const auto out = run();
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::ChatEnded{}));
  ASSERT_EQ(out.events.size(), 4u);
  EXPECT_EQ(text_of(out.events[0]), "old");
  EXPECT_EQ(out.events[0].origin, core::EventOrigin::Backfill);
  EXPECT_EQ(out.events[1].origin, core::EventOrigin::Live);
  EXPECT_EQ(out.events[2].origin, core::EventOrigin::Backfill);
  EXPECT_EQ(out.events[3].origin, core::EventOrigin::Live);
  EXPECT_EQ(out.events[3].source_id, "d");

  // The second answer had no token, so the reconnect has to resume from "page-1", the last one
  // seen.
  const auto calls = fake_.chat.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].authorization, "Bearer access-1");
  EXPECT_EQ(calls[0].request, encode_chat_stream_request("chat-1", std::nullopt));
  EXPECT_EQ(calls[1].request, encode_chat_stream_request("chat-1", std::string("page-1")));
  ASSERT_EQ(waits_.size(), 1u);
  // A first drop waits 1 s plus a spread of less than 500 ms, hence a range and not an exact
  // value.
  EXPECT_GE(waits_[0], std::chrono::milliseconds(1000));
  EXPECT_LT(waits_[0], std::chrono::milliseconds(1500));
}

// Five drops are each followed by a wait, and the sixth gives up without one, so six connections
// leave five waits.
TEST_F(ChatStreamTest, SixDropsInARowGiveUpAfterGrowingWaits) {
  std::vector<FakeChatCall> drops(6);  // clean ends without an answer
  fake_.chat.script(drops);
  const auto out = run();
  ASSERT_TRUE(std::holds_alternative<chat_stream_end::Lost>(out.end));
  EXPECT_EQ(std::get<chat_stream_end::Lost>(out.end).reason, "the chat stream keeps dropping");
  ASSERT_EQ(waits_.size(), 5u);
  for (std::size_t i = 0; i < waits_.size(); ++i) {
    // The base doubles from 1000 ms: for i = 3 it is 8000, so the wait must lie from 8000 to 8499
    // ms.
    const auto base_ms = std::chrono::milliseconds(1000LL << i);
    EXPECT_GE(waits_[i], base_ms);
    EXPECT_LT(waits_[i], base_ms + std::chrono::milliseconds(500));
  }
}

TEST_F(ChatStreamTest, BrokenAnswersAreDropsAndAnAnswerBetweenStartsTheCountAgain) {
  pb::LiveChatMessageListResponse ok;
  *ok.add_items() = text_message("a", "hi");
  std::string invalid_utf8 = answer_bytes(ok);
  // Two bytes replace two bytes, so the length prefixes stay right and only the UTF-8 check can
  // reject the message.
  invalid_utf8.replace(invalid_utf8.find("hi"), 2, "\xff\xfe");
  const std::string truncated = answer_bytes(ok).substr(0, 5);
  // Two broken answers, then one good answer and an error mid-stream: the
  // count starts again there, so five more clean drops end the run.
  std::vector<FakeChatCall> calls = {{.messages = {invalid_utf8}},
                                     {.messages = {truncated}},
                                     {.messages = {answer_bytes(ok)}, .status = 14, .status_message = "unavailable"}};
  // The added entries are default ones: no messages and a clean end.
  calls.resize(calls.size() + 5);
  fake_.chat.script(calls);
  const auto out = run();
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::Lost{"the chat stream keeps dropping"}));
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(text_of(out.events[0]), "hi");
  // Two waits follow the broken answers. The count then restarts, so the mid-stream error is drop
  // 1 and the five clean ends are drops 2 to 6; drops 1 to 5 wait and the sixth ends the run.
  EXPECT_EQ(waits_.size(), 2u + 5u);
}

// A refused token has its own limit and its own waits, apart from the drop count: 600 ms, then
// 1200 ms, with no spread, so they are compared exactly. The third refusal ends the run without a
// third renewal.
TEST_F(ChatStreamTest, ARefusedTokenIsRenewedTwiceThenSignInIsNeeded) {
  fake_.chat.script({{.status = 16, .status_message = "bad token"},
                     {.status = 16, .status_message = "bad token"},
                     {.status = 16, .status_message = "bad token"}});
  const auto out = run();
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::SignInNeeded{}));
  EXPECT_EQ(fake_.token_calls.load(), 2);
  const auto calls = fake_.chat.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].authorization, "Bearer access-2");
  EXPECT_EQ(calls[2].authorization, "Bearer access-3");
  EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(600),
                                                           std::chrono::milliseconds(1200)}));
}

// When the token endpoint answers `invalid_grant`, another try can't help. The second scripted
// call must therefore stay unused, which the count of one chat call confirms.
TEST_F(ChatStreamTest, AFailedRenewalThatSignsOutEndsAtOnce) {
  fake_.on_token([](const testing::FakeRequest&) { return testing::FakeReply::json(400, R"({"error":"invalid_grant"})"); });
  fake_.chat.script({{.status = 16}, {.status = 16}});
  const auto out = run();
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::SignInNeeded{}));
  EXPECT_EQ(fake_.chat.calls().size(), 1u);
  EXPECT_EQ(fake_.token_calls.load(), 1);
}

// These statuses end the run on the first connection. Code 8 splits by its message: with "Quota"
// in it the quota is used up, without it the end is a 5 s retry. Code 7 passes its message on as
// the reason of `Lost`.
TEST_F(ChatStreamTest, StatusesAtTheCallEndTheRun) {
  struct Case {
    int status;
    std::string message;
    ChatStreamEnd end;
  };
  const std::vector<Case> cases = {
      {9, "chat closed", chat_stream_end::ChatEnded{}},
      {8, "Quota exceeded", chat_stream_end::QuotaUsedUp{}},
      {8, "slow down", chat_stream_end::RetryAfter{std::chrono::seconds(5)}},
      {7, "permission denied", chat_stream_end::Lost{"permission denied"}},
  };
  for (const auto& c : cases) {
    fake_.chat.script({{.status = c.status, .status_message = c.message}});
    const auto out = run();
    EXPECT_EQ(out.end, c.end) << c.message;
    EXPECT_TRUE(out.events.empty());
  }
}

// Four answers give three events: the poll event, the active report and the closing one. The first
// quiet answer must add nothing, since the poll had not been reported as active by then; a fourth
// event would mean it closed too early.
TEST_F(ChatStreamTest, APollSeenActiveIsClosedWhenYoutubeStopsReportingIt) {
  pb::LiveChatMessageListResponse live_poll;  // a poll event, never active: nothing closes
  *live_poll.add_items() = poll_message("P", {1, 2}, false);
  // Without a publish time the item would count as backfill, and a backfilled event for an unknown
  // poll is skipped.
  live_poll.mutable_items(0)->mutable_snippet()->set_published_at(rfc3339(base::now_unix_ms()));
  pb::LiveChatMessageListResponse quiet;
  pb::LiveChatMessageListResponse active;
  *active.mutable_active_poll_item() = poll_message("P", {4, 2}, false);
  fake_.chat.script({{.messages = {answer_bytes(live_poll), answer_bytes(quiet), answer_bytes(active),
                                   answer_bytes(quiet)}},
                     {.status = 5}});
  std::optional<TrackedPoll> tracked;
  const auto out = run(tracked);
  ASSERT_EQ(out.events.size(), 3u);
  EXPECT_EQ(out.events[0].source_id, "P#POLL_EVENT");
  const auto& closing = out.events[2];
  EXPECT_EQ(closing.source_id, "P#POLL_EVENT");
  // The closing event repeats the last active tallies, {4, 2}, not the {1, 2} of the earlier poll
  // event, and sets the closed flag.
  EXPECT_EQ(std::get<core::EventKind::NativePoll>(closing.kind),
            (core::EventKind::NativePoll{"P", {4, 2}, true}));
  EXPECT_FALSE(tracked.has_value());
}

// `hold_open` keeps the connection up after the answer, so only `offline_at` can end this run. The
// poll handed in by the caller must be closed first, with its known tally of 7.
TEST_F(ChatStreamTest, OfflineClosesTheTrackedPollAndEndsTheChat) {
  std::optional<TrackedPoll> tracked = TrackedPoll{"P", {7}, false};
  pb::LiveChatMessageListResponse offline;
  offline.set_offline_at("2026-01-01T00:00:00Z");
  fake_.chat.script({{.messages = {answer_bytes(offline)}, .hold_open = true}});
  const auto out = run(tracked);
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::ChatEnded{}));
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(std::get<core::EventKind::NativePoll>(out.events[0].kind), (core::EventKind::NativePoll{"P", {7}, true}));
  EXPECT_FALSE(tracked.has_value());
}

// "OLD" is not the tracked poll, so its old event is dropped; "P" is, so its event goes out marked
// as backfill, and `tracked` is emptied because the poll is over.
TEST_F(ChatStreamTest, BackfilledPollEventsCountOnlyForAKnownRunningPoll) {
  pb::LiveChatMessageListResponse first;  // no published_at: backfill
  *first.add_items() = poll_message("OLD", {1}, true);
  *first.add_items() = poll_message("P", {5, 1}, true);
  fake_.chat.script({{.messages = {answer_bytes(first)}}, {.status = 5}});
  std::optional<TrackedPoll> tracked = TrackedPoll{"P", {3, 1}, true};
  const auto out = run(tracked);
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(out.events[0].origin, core::EventOrigin::Backfill);
  EXPECT_EQ(std::get<core::EventKind::NativePoll>(out.events[0].kind).poll_id, "P");
  EXPECT_FALSE(tracked.has_value());
}

// The connection is held open, so the failed send is the only thing that can stop the stream.
TEST_F(ChatStreamTest, AClosedQueueStopsTheRun) {
  pb::LiveChatMessageListResponse r;
  *r.add_items() = text_message("a", "hi");
  fake_.chat.script({{.messages = {answer_bytes(r)}, .hold_open = true}});
  std::optional<TrackedPoll> tracked;
  const auto out = run(tracked, 4, true);
  EXPECT_EQ(out.end, ChatStreamEnd(chat_stream_end::Lost{"the engine stopped"}));
}

// The reason is the text `LiveChatCall::connect` gives for a bad address. It must come through
// unchanged: treated as a drop, it would be retried and end as "the chat stream keeps dropping".
TEST_F(ChatStreamTest, AnAddressThatDoesNotParseIsLost) {
  auto api = std::make_shared<Api>(connector::http::Client{}, YoutubeEndpoints{"", "", "", "not a url"},
                                   YoutubeApp{}, YoutubeTokens{"a", "r", base::now_unix_ms() + 3'600'000},
                                   [](const YoutubeTokens&) -> std::expected<void, std::string> { return {}; });
  std::optional<TrackedPoll> tracked;
  auto body = [&]() -> async::Task<ChatStreamEnd> {
    auto [tx, rx] = async::bounded_queue<core::Event>(4);
    auto stream = run_youtube_chat_stream(api, "chat-1", tx, tracked, options());
    co_return co_await std::move(stream);
  };
  EXPECT_EQ(runner_.run(body()), ChatStreamEnd(chat_stream_end::Lost{"invalid URI"}));
}

}  // namespace
}  // namespace corvalith::youtube
