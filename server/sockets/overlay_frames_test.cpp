/*
 * Tests the overlay frame helpers on small overlays and literal JSON. Tables of cases cover the
 * matching of targets and the refusal of malformed page frames, and the snapshots are compared as
 * exact text. Nothing here needs a running socket or engine.
 */
#include "server/sockets/overlay_frames.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

using core::WidgetKind;
namespace target = engine::overlay_target;

// Each overlay gets the id "ov1", which the cases that target an overlay by id rely on. The config
// text must be valid JSON, because the parse result is dereferenced without a check.
core::Overlay with_widgets(std::vector<std::pair<WidgetKind, std::string_view>> widgets) {
  core::Overlay o;
  o.id = "ov1";
  for (const auto& [kind, config] : widgets) {
    core::Widget w;
    w.kind = kind;
    w.config = *json::parse_value(config);
    o.widgets.push_back(w);
  }
  return o;
}

TEST(OverlayFramesTest, TargetsPickTheirOverlays) {
  struct Case {
    core::Overlay overlay;
    engine::OverlayTarget target;
    bool matches;
  };
  // The cases come in pairs where a near miss matters: an image layer against an fx layer, "OV1"
  // against "ov1", kind 7 against kind 6. The layer whose config is the bare string "fx" shows
  // that the word counts only as the type member of an object.
  const Case cases[] = {
      {with_widgets({{WidgetKind::EmoteWall, "{}"}}), target::ChatWidgets{}, true},
      {with_widgets({{WidgetKind::Chat, "{}"}}), target::ChatWidgets{}, true},
      {with_widgets({{WidgetKind::Alerts, "{}"}}), target::ChatWidgets{}, false},
      {with_widgets({{WidgetKind::Events, "{}"}}), target::AlertWidgets{}, true},
      {with_widgets({{WidgetKind::Layer, R"({"type":"fx"})"}}), target::SoundLayers{}, true},
      {with_widgets({{WidgetKind::Layer, R"({"type":"image"})"}}), target::SoundLayers{}, false},
      {with_widgets({{WidgetKind::Layer, R"("fx")"}}), target::SoundLayers{}, false},
      {with_widgets({}), target::Overlay{"ov1"}, true},
      {with_widgets({}), target::Overlay{"OV1"}, false},
      {with_widgets({{WidgetKind::Poll, "{}"}}), target::WidgetKind{6}, true},
      {with_widgets({{WidgetKind::Poll, "{}"}}), target::WidgetKind{7}, false},
      {with_widgets({}), target::All{}, true},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    // The index is printed because the overlays and targets have no text form of their own here;
    // counting starts at 0.
    EXPECT_EQ(overlay_target_matches(cases[k].overlay, cases[k].target), cases[k].matches) << "case " << k;
  }
}

TEST(OverlayFramesTest, LinksStateFramesAndTheTestSnapshot) {
  const auto frame = [](std::string_view type, std::string_view data) {
    // The type is given to the builder, so it is present both in the frame text and beside it.
    return engine::build_overlay_frame(engine::overlay_target::All{}, 1, type, *json::parse_value(data));
  };
  EXPECT_TRUE(is_links_state_frame(frame("state", R"({"links":null})")));
  EXPECT_FALSE(is_links_state_frame(frame("state", "{}")));
  // Data that is an array has no members to look up and must give false instead of failing.
  EXPECT_FALSE(is_links_state_frame(frame("state", "[]")));
  EXPECT_FALSE(is_links_state_frame(frame("config", R"({"links":null})"))) << "the type carried beside the text decides";

  // The fallback has an empty state, so this shows that blanking adds the members that are missing
  // as well as clearing those present.
  json::Value fallback = fallback_snapshot();
  blank_for_test(fallback);
  EXPECT_EQ(json::value_to_text(fallback),
            R"({"overlay":null,"state":{"chat":[],"chat_highlight":null,"credits":null,"events":[],"labels":{}}})");
  // The goals are not audience data and must survive, while the chat line is replaced by an empty
  // list.
  json::Value built = *json::parse_value(R"({"overlay":{"id":"x"},"state":{"goals":[1],"chat":[{"a":1}]}})");
  blank_for_test(built);
  EXPECT_EQ(json::value_to_text(built["state"]),
            R"({"chat":[],"chat_highlight":null,"credits":null,"events":[],"goals":[1],"labels":{}})");
  EXPECT_EQ(*revoked_frame(), R"({"data":{},"seq":0,"type":"revoked","v":1})");
  EXPECT_EQ(test_event_kind(0), "follow");
  // 11 modulo the six kinds is 5, the last entry, so this checks both the wrap and the end of the
  // list.
  EXPECT_EQ(test_event_kind(11), "platform_gift");
}

TEST(OverlayFramesTest, PageFramesReadStrictly) {
  // Blanks around the object are accepted, in contrast to the second object after a valid ack in
  // the list below, which makes that text invalid.
  auto ack = read_inbound_frame(R"( {"type":"ack","data":{"alert_id":"a1","phase":"failed"}} )");
  ASSERT_TRUE(ack);
  ASSERT_TRUE(std::holds_alternative<inbound::Ack>(*ack));
  EXPECT_EQ(std::get<inbound::Ack>(*ack).phase, AckPhase::Failed);
  EXPECT_TRUE(read_inbound_frame(R"({"type":"hello","data":{"since_seq":12}})"));
  EXPECT_TRUE(read_inbound_frame(R"({"type":"visibility","data":{"visible":false}})"));
  // Each text breaks one rule: an unknown phase, trailing content, a string in place of a boolean,
  // an unknown type, missing data, and text that is not JSON.
  for (std::string_view bad : {R"({"type":"ack","data":{"alert_id":"a1","phase":"done"}})",
                               R"({"type":"ack","data":{"alert_id":"a1","phase":"started"}} {})",
                               R"({"type":"visibility","data":{"visible":"no"}})", R"({"type":"bye","data":{}})",
                               R"({"type":"hello"})", "not json"}) {
    EXPECT_FALSE(read_inbound_frame(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvalith::server
