/*
 * Pins the train's timing, levels, counting and label text, and the reading of label options from
 * JSON. The train tests build events with `at`, `follow` and `tip`, feed them to train_add_event
 * with an explicit now in milliseconds, then look at the state directly or through label_values_at
 * and render_label. The time is always passed in, so the expected numbers follow from the
 * settings: by default 3 events to start, a 120 s window, 15 s a step and a 300 s cap.
 */
#include "core/labels/combo_train.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/labels/label_options.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Gives the options or the error as one string, so a case can compare the whole output or just the
// start of an error.
std::string options(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  auto o = read_label_options(*v);
  return o ? json::to_text(*o) : "error: " + json::to_text(o.error());
}

TEST(LabelOptions, ReadWithDefaults) {
  const std::string defaults =
      R"({"source":"combo_train","template":"{value}","theme":"molten","timezone":null,"timezone_offset_min":0,"train_window_s":120,"train_step_s":15,"train_max_s":300,"train_threshold":3,"text_anim":null,"text_loop":null})";
  EXPECT_EQ(options(R"({"source":"combo_train","color":"red"})"), defaults);
  // `hype_train` is a second name for the same source and is written back as combo_train.
  EXPECT_EQ(options(R"({"source":"hype_train"})"), defaults);
  // An array is read by position, source first; the positions it lacks take their defaults.
  EXPECT_EQ(options(R"(["combo_train"])"), defaults);
  EXPECT_EQ(options(R"({"source":"session_subs","text_anim":"word_rise","text_loop":"rubberband","timezone":"UTC"})"),
            R"({"source":"session_subs","template":"{value}","theme":"molten","timezone":"UTC","timezone_offset_min":0,"train_window_s":120,"train_step_s":15,"train_max_s":300,"train_threshold":3,"text_anim":"word_rise","text_loop":"rubberband"})");
  EXPECT_EQ(options(R"({"theme":"x"})"), "error: missing field `source`");
  EXPECT_EQ(options(R"([])"), "error: invalid length 0, expected struct LabelOptions with 11 elements");
  EXPECT_TRUE(options(R"(["latest_sub","t","m",null,0,1,2,3,4,null,null,null])").starts_with("error: invalid length 12"));
  EXPECT_TRUE(options(R"({"source":"x","text_loop":"spin"})").starts_with("error: unknown variant `x`"));
  EXPECT_TRUE(options(R"({"source":"latest_sub","text_loop":"spin"})").starts_with("error: unknown variant `spin`"));
  // 120.0 fails by type although its value is whole; -1 below is an integer and fails by range
  // instead.
  EXPECT_TRUE(options(R"({"source":"latest_sub","train_window_s":120.0})").starts_with("error: invalid type"));
  EXPECT_TRUE(options(R"({"source":"latest_sub","train_window_s":-1})").starts_with("error: invalid value"));
  EXPECT_TRUE(options(R"("latest_sub")").starts_with("error: invalid type"));

  EXPECT_EQ(parse_label_source("latest_follower"), LabelSource::LatestFollower);
  EXPECT_EQ(parse_label_source("hype_train"), LabelSource::ComboTrain);
  EXPECT_EQ(parse_label_source("Latest_follower"), std::nullopt);
  EXPECT_EQ(json::enum_name(LabelSource::ComboTrain), "combo_train");
}

Event at(EventKind k, std::int64_t when, std::optional<std::string> source = std::nullopt) {
  Event e;
  e.platform = Platform::Twitch;
  e.kind = std::move(k);
  e.occurred_at = when;
  e.source_id = std::move(source);
  return e;
}

Event follow(std::string name, std::int64_t when) { return at(kind::Follow{actor_with_name(Platform::Twitch, name)}, when); }

Event tip(Actor a, std::int64_t when, std::string source, std::int64_t minor = 100,
          TipStatus status = TipStatus::Captured) {
  return at(kind::Tip{std::move(a), Money{minor, "USD"}, std::nullopt, TipProvider::Stripe, "r", status}, when,
            std::move(source));
}

constexpr std::int64_t S = 1000;

TEST(ComboTrain, StartsExtendsAndEnds) {
  ComboTrain t;
  train_add_event(t, follow("a", 0), 0);
  train_add_event(t, follow("b", 10 * S), 10 * S);
  EXPECT_FALSE(label_values_at(t, 10 * S).active);
  EXPECT_EQ(label_values_at(t, 10 * S).warmup_count, 2u);
  train_add_event(t, follow("c", 20 * S), 20 * S);
  ASSERT_TRUE(t.train);
  // The third event meets the threshold, so the train ends one window after it: 20 s + 120 s.
  EXPECT_EQ(t.train->ends_at, 140 * S);
  train_add_event(t, follow("d", 30 * S), 30 * S);
  EXPECT_EQ(t.train->ends_at, 155 * S);
  // Never past the event's time plus the cap.
  for (int k = 0; k < 30; ++k) train_add_event(t, follow("e", 31 * S), 31 * S);
  // Thirty more steps from 155 s would reach 605 s; the cap holds the end at 31 s + 300 s.
  EXPECT_EQ(t.train->ends_at, 331 * S);

  TrainView v = label_values_at(t, 31 * S);
  EXPECT_TRUE(v.active);
  EXPECT_EQ(v.events, 34u);
  EXPECT_EQ(v.contributors, 5u);
  // 34 events are 31 past the threshold of 3, which makes six full fives on top of level 1.
  EXPECT_EQ(v.level, 7u);
  EXPECT_EQ(v.latest_actor, "e");
  EXPECT_EQ(v.remaining_ms, 300 * S);

  // Just after the end and before a prune: inactive, no warm-up.
  v = label_values_at(t, 331 * S);
  // The end itself lies outside the train. Reading a view leaves the train stored, so the first
  // prune below still finds it and reports its end, and the second has nothing left to report.
  EXPECT_FALSE(v.active);
  EXPECT_EQ(v.warmup_count, 0u);
  EXPECT_TRUE(train_prune(t, 331 * S));
  EXPECT_FALSE(train_prune(t, 331 * S));
}

TEST(ComboTrain, LevelsAndThresholds) {
  ComboTrain t;
  // Each call works on a copy, so counts start from zero, while a setting changed on `t` between
  // calls still takes effect.
  auto level_after = [&](int events) {
    ComboTrain c = t;
    for (int k = 0; k < events; ++k) train_add_event(c, follow("x", 0), 0);
    return label_values_at(c, 0).level;
  };
  EXPECT_EQ(level_after(3), 1u);
  EXPECT_EQ(level_after(7), 1u);
  EXPECT_EQ(level_after(8), 2u);
  t.train_threshold = 0;
  EXPECT_EQ(level_after(1), 1u);
  // With 0 stored the first event starts the train, yet level 2 comes at the fifth event and not
  // the sixth: the level fits a threshold of 0 here, not 1.
  EXPECT_EQ(level_after(5), 2u);
}

TEST(ComboTrain, WhatCounts) {
  ComboTrain t;
  // With a threshold of 1 a single counted event would start a train, so an empty state proves
  // that each event below was ignored.
  t.train_threshold = 1;
  const Actor ann = actor_with_name(Platform::Twitch, "Ann");
  const std::vector<Event> ignored = {
      at(kind::Subscription{ann, Tier{tier::Tier1{}}, 1, std::nullopt, ann}, 0),
      tip(ann, 0, "p", 100, TipStatus::Pending),
      tip(ann, 0, "r", 100, TipStatus::Refunded),
      at(kind::PaidMessage{ann, Money{0, "USD"}, std::nullopt, std::nullopt}, 0),
      at(kind::ChatMessage{ann, content_from_text("hi"), std::nullopt, false}, 0),
      at(kind::ViewerCount{5}, 0),
      follow("old", -3'600'001),
  };
  for (const auto& e : ignored) train_add_event(t, e, 0);
  EXPECT_FALSE(t.train);
  EXPECT_TRUE(t.pending.empty());

  Event replay = follow("r", 0);
  replay.origin = EventOrigin::Replay;
  train_add_event(t, replay, 0);
  EXPECT_FALSE(t.train);
  // The limit is inclusive: 3,600,000 ms old counts, while the follow in the list above is 1 ms
  // older and does not.
  train_add_event(t, follow("hour", -3'600'000), 0);
  EXPECT_TRUE(t.train) << "exactly an hour old still counts";

  ComboTrain same;
  for (int k = 0; k < 5; ++k) train_add_event(same, tip(ann, 0, "t" + std::to_string(k)), 0);
  EXPECT_EQ(label_values_at(same, 0).events, 5u);
  EXPECT_EQ(label_values_at(same, 0).contributors, 1u);

  ComboTrain anon;
  anon.train_threshold = 1;
  // Anonymous supporters share one key, so two tips from them make one contributor.
  train_add_event(anon, tip(anonymous_actor(Platform::Twitch), 0, "a1"), 0);
  train_add_event(anon, tip(anonymous_actor(Platform::Twitch), 0, "a2"), 0);
  EXPECT_EQ(label_values_at(anon, 0).contributors, 1u);
  EXPECT_EQ(label_values_at(anon, 0).latest_actor, "Anonymous");
}

TEST(ComboTrain, Reversals) {
  ComboTrain t;
  const Actor ann = actor_with_name(Platform::Twitch, "Ann");
  // The reversed id is remembered although nothing matches it yet, which keeps the tip out when it
  // arrives later.
  train_add_event(t, at(kind::Reversal{"early", ReversalReason::Refund}, 0), 0);
  train_add_event(t, tip(ann, 0, "early"), 0);
  EXPECT_TRUE(t.pending.empty()) << "the refund came first";

  // The three tips occurred at 0 but are counted at 1, 2 and 3 s; the `at` values checked below
  // are therefore the times of counting.
  train_add_event(t, tip(ann, 0, "t1"), 1 * S);
  train_add_event(t, tip(ann, 0, "t2"), 2 * S);
  train_add_event(t, tip(ann, 0, "t3"), 3 * S);
  ASSERT_TRUE(t.train);
  train_add_event(t, at(kind::Reversal{"t2", ReversalReason::Chargeback}, 4 * S), 4 * S);
  // Two entries are left, one short of the threshold, so they return to warm-up in their old order
  // with their old times.
  EXPECT_FALSE(t.train);
  ASSERT_EQ(t.pending.size(), 2u);
  EXPECT_EQ(t.pending[0].at, 1 * S);
  EXPECT_EQ(t.pending[1].at, 3 * S);
}

TEST(ComboTrain, LabelText) {
  ComboTrain t;
  for (int k = 0; k < 9; ++k) train_add_event(t, follow("n" + std::to_string(k), 0), 0);
  // The third follow sets the end to 120 s and the other six add 15 s each, giving 210 s; now is
  // 165 s.
  const std::int64_t now = t.train->ends_at - 45 * S;
  EXPECT_EQ(render_label(t, "{value}", now), "Lv.2 · 9 events · 00:45");
  // Part of a second rounds up, so 1 ms left still shows 00:01 and a running train never shows
  // 00:00.
  EXPECT_EQ(render_label(t, "{latest} +{contributors} {timer}", t.train->ends_at - 1), "n8 +9 00:01");
  EXPECT_EQ(render_label(t, "{broken", now), "");
  EXPECT_EQ(render_label(t, "{value}", t.train->ends_at), "");

  ComboTrain long_one;
  long_one.train_threshold = 1;
  // A window longer than the 300 s cap is kept whole for the first event: the train ends at 4000
  // s.
  long_one.train_window_s = 4000;
  train_add_event(long_one, follow("x", 0), 0);
  EXPECT_EQ(render_label(long_one, "{timer}", 4000 * S - 3'725'000), "1:02:05");
  // 3599.001 s rounds up to 3600 s before the format is chosen, so the hour appears.
  EXPECT_EQ(render_label(long_one, "{timer}", 4000 * S - 3'599'001), "1:00:00");
  EXPECT_EQ(render_label(long_one, "{timer}", 4000 * S - 61'000), "01:01");
}

}  // namespace
}  // namespace corvalith::core
