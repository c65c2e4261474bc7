/*
 * Compares whole frame texts byte for byte, so that member order, escaping and left-out members
 * are all pinned down. It also checks what travels beside an overlay frame's text, and that a
 * frame's type is told from its envelope and not from its payload.
 */
#include "engine/bus/frames.hpp"
#include "engine/bus/notice.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

TEST(Frames, MembersAreSortedAndSeqOnlyWhenGiven) {
  // Both the outer and the nested object are given out of order, so sorting is checked at each
  // depth.
  auto payload = json::parse_value(R"({"zeta":1,"alpha":{"b":2,"a":1}})");
  ASSERT_TRUE(payload);
  EXPECT_EQ(*build_event_frame(std::nullopt, "status", *payload),
            R"({"data":{"alpha":{"a":1,"b":2},"zeta":1},"type":"status","v":1})");
  EXPECT_EQ(*build_event_frame(1043, "state", json::Value{{"viewers", 12}}),
            R"({"data":{"viewers":12},"seq":1043,"type":"state","v":1})");
}

TEST(Frames, TextIsEscapedByTheWritingRules) {
  std::string odd = "q\"b\\t\tc\x01 \xC3\xA9/";
  EXPECT_EQ(*build_event_frame(std::nullopt, odd, json::Value(odd)),
            R"({"data":"q\"b\\t\tc\u0001 é/","type":"q\"b\\t\tc\u0001 é/","v":1})");
}

TEST(Frames, NoticeLeavesOutWhatItLacks) {
  EXPECT_EQ(*build_notice_frame(Notice{.message = "Saving again.", .level = NoticeLevel::Warn}),
            R"({"data":{"level":"warn","message":"Saving again."},"type":"notice","v":1})");
  // Only the action's post is unset here, so it alone is missing from the text below, where the
  // members are sorted and not in declaration order.
  Notice full{.message = "m", .key = "account:twitch", .detail = "d",
              .action = NoticeAction{"Reconnect", "#/settings/accounts", std::nullopt},
              .level = NoticeLevel::Error};
  EXPECT_EQ(*build_notice_frame(full),
            R"({"data":{"action":{"href":"#/settings/accounts","label":"Reconnect"},"detail":"d",)"
            R"("key":"account:twitch","level":"error","message":"m"},"type":"notice","v":1})");
}

TEST(Frames, StateFrameCarriesTargetAndSeq) {
  auto frame = build_state_frame(overlay_target::Overlay{"ov1"}, 7, json::Value{{"viewers", 3}});
  EXPECT_EQ(frame.seq, 7u);
  EXPECT_EQ(frame.target, OverlayTarget(overlay_target::Overlay{"ov1"}));
  EXPECT_EQ(*frame.frame, R"({"data":{"viewers":3},"seq":7,"type":"state","v":1})");
}

TEST(Frames, TypeIsReadOffTheEnvelope) {
  // The payload imitates an envelope's ending. In the "event" frame it is followed by the real
  // type, so a search for "queue" anywhere in the text would wrongly match.
  const json::Value data = json::parse_value(R"({"type":"queue","v":1})").value();
  EXPECT_TRUE(frame_is_of_type(*build_event_frame(std::nullopt, "queue", data), "queue"));
  EXPECT_TRUE(frame_is_of_type(*build_event_frame(7, "queue", data), "queue"));
  EXPECT_FALSE(frame_is_of_type(*build_event_frame(7, "alert_queue", data), "queue"));
  EXPECT_FALSE(frame_is_of_type(*build_event_frame(7, "queue2", data), "queue"));
  EXPECT_FALSE(frame_is_of_type(*build_event_frame(7, "event", data), "queue")) << "a payload's own type is not the frame's";
}

}  // namespace
}  // namespace corvalith::engine
