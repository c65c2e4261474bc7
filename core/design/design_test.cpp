// Design documents: their form, the design check and the look check.
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"
#include "core/design/checks/design_check.hpp"
#include "core/design/checks/design_look_check.hpp"
#include "core/design/design.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

namespace json = ::corvalith::json;

// A round trip in one string: the text is read and written again, or the read error is given
// behind "error: ".
std::string read(std::string_view text) {
  auto d = json::from_text<Design>(text);
  if (d) return json::to_text(*d);
  return "error: " + json::to_text(d.error());
}

// Leaves out the description, the flags, the settings and the times, so that writing it shows
// their defaults.
constexpr std::string_view kWidgetDesign =
    R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"smooth"},"origin":{"type":"scratch"},"kind":"widget","content":{"widget":"goal","w":640,"h":96,"style":{}}})";

TEST(DesignForm, ReadsAndWrites) {
  // The absent members come back with their defaults. In the origin, `from` is written as null
  // while the unset `source` is left out.
  EXPECT_EQ(read(kWidgetDesign),
            R"({"schema":1,"id":"a","name":"A","description":"","tags":{"style":"bold","motion":"smooth"},"pro":false,"built_in":false,"branded":false,"origin":{"type":"scratch","from":null},"kind":"widget","content":{"widget":"goal","w":640,"h":96,"config":{},"style":{}},"created_at":0,"updated_at":0})");
  // Content stands before the kind, which works only because both are buffered. The kind is given
  // by number, the unknown "note" is dropped, and tags and origin are read from arrays in member
  // order.
  EXPECT_EQ(read(R"({"content":{"scenes":[]},"note":1,"kind":1,"schema":7,"id":"t","name":"T","tags":["tech","still"],"origin":["duplicate","Molten"]})"),
            R"({"schema":7,"id":"t","name":"T","description":"","tags":{"style":"tech","motion":"still"},"pro":false,"built_in":false,"branded":false,"origin":{"type":"duplicate","from":"Molten"},"kind":"theme","content":{"scenes":[],"alert_design":null},"created_at":0,"updated_at":0})");
  auto alert = json::from_text<Design>(
      R"({"schema":2,"id":"x","name":"X","tags":{"style":"bold","motion":"smooth"},"origin":{"type":"import","source":"pack"},"kind":"alert","content":{"events":{"raid":{"variations":[]},"follow":{"variations":[]}},"platform_events":{}}})");
  ASSERT_TRUE(alert) << json::to_text(alert.error());
  // "raid" was given first but "follow" is written first, since the map sorts by event. The empty
  // "platform_events" disappears, and the set `source` now shows.
  EXPECT_NE(json::to_text(*alert).find(R"("origin":{"type":"import","from":null,"source":"pack"},"kind":"alert","content":{"events":{"follow":{"variations":[]},"raid":{"variations":[]}}})"),
            std::string::npos)
      << json::to_text(*alert);

  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // The first row shows that a design has no array form, unlike its tags and origin. A wrong
  // header value is reported as soon as it is met, so {"schema":-1} complains about the number and
  // not about the absent id. Absent members are named in a fixed order, so {"id":"a"} names the
  // schema.
  const Case cases[] = {
      {"[]", "error: invalid type: sequence, expected struct Design at line 1 column 0"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold"},"origin":{"type":"scratch"},"kind":"scene","content":{}})",
       "error: missing field `motion`"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"content":{}})",
       "error: missing field `kind`"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"kind":"overlay","content":{}})",
       "error: unknown variant `overlay`, expected one of `alert`, `theme`, `scene`, `widget`"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"kind":4,"content":{}})",
       "error: invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"kind":"widget","kind":"widget","content":{}})",
       "error: duplicate field `kind`"},
      {R"({"schema":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"schema":1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"id":"a"})", "error: missing field `schema`"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"kind":"widget","content":{"widget":"goal","w":1,"h":1}})",
       "error: missing field `style`"},
      {R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"still"},"origin":{"type":"scratch"},"kind":"widget","content":{"widget":"goal","w":2147483648,"h":1,"style":{}}})",
       "error: invalid value: integer `2147483648`, expected i32"},
  };
  for (const auto& c : cases) {
    std::string got = read(c.text);
    // Cuts off the position so that rows don't have to count columns; a row that ends in "column
    // 0" states it and keeps it. A message without a position stays whole, as find then gives
    // npos.
    if (!c.want.ends_with("column 0")) got = got.substr(0, got.find(" at line "));
    EXPECT_EQ(got, c.want) << c.text;
  }
}

// A look that passes every check, so that a test can spoil one member and know the answer comes
// from that member.
AlertLook sound_look() {
  AlertLook l;
  // An emblem needs no file. Changing only the kind to Image makes the missing file a problem, as
  // a row below does.
  l.media = MediaSlot{MediaKind::Emblem, std::nullopt, std::nullopt};
  l.media_size = 120;
  l.title = "{name} followed!";
  l.font = Font{"Inter", FontSource::Bundled, 48, 700, false, false, 0};
  l.colors = Colors{"#ffffff", "#ff5aa5", "#000000", "#00ffcc", "#111111"};
  l.anim = Anim{AnimIn::Fade, AnimOut::Fade, TextAnim::None, TextLoop::None, 400, 350, 150};
  l.sound = Sound{std::nullopt, BuiltinSound::Glint, 80};
  l.duration_ms = 6000;
  return l;
}

// Without a condition this is a default look, of which an event needs exactly one.
DesignVariation look(std::string id, std::optional<Condition> c = std::nullopt) {
  return DesignVariation{std::move(id), "Look", std::move(c), 0, sound_look()};
}

// The path given here becomes the front of the messages, followed by ".variations[n]" when one
// look is at fault.
std::string looks(std::vector<DesignVariation> v) {
  return problem_text(validate_event_looks("content.events.follow", v)).value_or("ok");
}

// Changes a fresh copy of the valid look, so rows can't affect one another.
std::string one_look(void (*change)(AlertLook&)) {
  DesignVariation v = look("a");
  change(v.look);
  return looks({v});
}

TEST(DesignLookCheck, ListsIdsAndNames) {
  const Condition gifted{condition::IsGifted{}};
  EXPECT_EQ(looks({look("a")}), "ok");
  EXPECT_EQ(looks({}), "content.events.follow: needs 1 to 10 looks.");
  // Eleven copies also share an id and are all default looks, yet the count is what gets reported:
  // it is checked first.
  EXPECT_EQ(looks(std::vector<DesignVariation>(11, look("a"))), "content.events.follow: needs 1 to 10 looks.");
  // Two default looks are as wrong as none, which the next line tries with a single conditional
  // look.
  EXPECT_EQ(looks({look("a"), look("b")}), "content.events.follow: needs exactly one default look (a look without a condition).");
  EXPECT_EQ(looks({look("a", gifted)}), "content.events.follow: needs exactly one default look (a look without a condition).");
  EXPECT_EQ(looks({look("gift.bomb_2-x")}), "ok");
  EXPECT_EQ(looks({look("gift bomb")}), "content.events.follow.variations[0].id: use letters, digits, dots, dashes or underscores.");
  // 65 letters, all allowed ones, so only the length can be at fault; the text is the same as for
  // a bad character.
  EXPECT_EQ(looks({look(std::string(65, 'a'))}), "content.events.follow.variations[0].id: use letters, digits, dots, dashes or underscores.");
  // The second look has a condition, so the rule of one default look is met and only the shared id
  // is left to report. The path points to the later of the two.
  EXPECT_EQ(looks({look("a"), look("a", gifted)}), "content.events.follow.variations[1].id: two looks share the id \"a\".");
  DesignVariation unnamed = look("a");
  // Three spaces don't count as a name, although the text isn't empty.
  unnamed.name = "   ";
  EXPECT_EQ(looks({unnamed}), "content.events.follow.variations[0].name: give the look a name of 1 to 40 characters.");
}

TEST(DesignLookCheck, LookMembers) {
  const std::string L = "content.events.follow.variations[0].look";
  struct Case {
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*change)(AlertLook&);
    std::string want;
  };
  // The edges come in pairs, such as 480 and 481 for the media size or -400 and -401 for an
  // offset. The duration must be longer than coming in and going out together: 3000 + 3000 against
  // 6000 is refused and 6001 passes. The NaN outline must be refused although it is neither below
  // 0 nor above 12. With both bounce and bpm wrong, bounce is reported. Negative zero passes as an
  // amount because it equals 0.
  const Case cases[] = {
      {[](AlertLook& l) { l.media_size = 480; }, "ok"},
      {[](AlertLook& l) { l.media_size = 481; }, L + ".media_size: must be 24 to 480 px."},
      {[](AlertLook& l) { l.media.kind = MediaKind::Image; }, L + ".media.ref: pick the picture or video to show."},
      {[](AlertLook& l) { l.media = MediaSlot{MediaKind::Image, "abc", "def"}; }, L + ".media.alt_ref: a Mac copy is only for a video."},
      {[](AlertLook& l) { l.media = MediaSlot{MediaKind::Video, "abc", "asset:../x"}; },
       L + ".media.alt_ref: \"asset:../x\" isn't a file from your media library."},
      {[](AlertLook& l) { l.offsets.media_y = -400; }, "ok"},
      {[](AlertLook& l) { l.offsets.media_y = -401; }, L + ".offsets.media_y: must be -400 to 400 px."},
      {[](AlertLook& l) { l.title = std::string(301, 't'); }, L + ".title: can be up to 300 characters."},
      {[](AlertLook& l) { l.title = "{bad"; }, L + ".title: a '{' at character 0 is never closed."},
      {[](AlertLook& l) { l.font.weight = 950; }, L + ".font.weight: must be 100 to 900."},
      {[](AlertLook& l) { l.font.letter_spacing = 0.6f; }, L + ".font.letter_spacing: must be -0.2 to 0.5."},
      {[](AlertLook& l) { l.colors.plate = "black"; }, L + ".colors.plate: \"black\" isn't a colour; use #rrggbb."},
      {[](AlertLook& l) { l.outline = std::nanf(""); }, L + ".outline: must be 0 to 12."},
      {[](AlertLook& l) { l.anim.in_ms = 3000, l.anim.out_ms = 3000, l.duration_ms = 6000; },
       L + ".duration_ms: leave time to read it between coming in and going out."},
      {[](AlertLook& l) { l.anim.in_ms = 3000, l.anim.out_ms = 3000, l.duration_ms = 6001; }, "ok"},
      {[](AlertLook& l) { l.duration_ms = 999; }, L + ".duration_ms: an alert stays 1 to 60 seconds."},
      {[](AlertLook& l) { l.duration_ms = 60001; }, L + ".duration_ms: an alert stays 1 to 60 seconds."},
      {[](AlertLook& l) { l.motion.speed = 200; }, L + ".motion.speed: must be 60 to 160%."},
      {[](AlertLook& l) { l.motion.bpm = 60; }, L + ".motion.bpm: must be 70 to 170 BPM."},
      {[](AlertLook& l) { l.motion.bounce = 101, l.motion.bpm = 1; }, L + ".motion.bounce: must be 0 to 100."},
      {[](AlertLook& l) { l.sound.volume = 101; }, L + ".sound.volume: must be 0 to 100."},
      {[](AlertLook& l) { l.tts.min_amount = -0.0; }, "ok"},
      {[](AlertLook& l) { l.tts.min_amount = -0.01; }, L + ".tts.min_amount: must be a number from 0 up."},
      {[](AlertLook& l) { l.tts.min_amount = 1'000'000'001; }, L + ".tts.min_amount: must be a number from 0 up."},
  };
  // No row text is printed; the expected string already names the member.
  for (const auto& c : cases) EXPECT_EQ(one_look(c.change), c.want);
}

TEST(DesignLookCheck, Conditions) {
  const std::string L = "content.events.follow.variations[1].condition";
  // The unconditional look "a" meets the rule of one default look, so the outcome depends on the
  // condition of "b" at index 1.
  auto with = [&](Condition c) { return looks({look("a"), look("b", std::move(c))}); };
  Condition nested{condition::HasMessage{}};
  // Four rounds put HasMessage four `of` steps below the top, which is the deepest allowed.
  for (int k = 0; k < 4; ++k) nested = Condition{condition::All{{nested}}};
  EXPECT_EQ(with(nested), "ok");
  // A fifth wrapper, this time Any, pushes it to five steps. All and Any count alike, and the path
  // shows the five steps down to the condition that is too deep.
  nested = Condition{condition::Any{{nested}}};
  EXPECT_EQ(with(nested), L + ".of[0].of[0].of[0].of[0].of[0]: conditions can be nested at most 4 deep.");
  // Lowercase letters are accepted as well.
  EXPECT_EQ(with(Condition{condition::AmountAtLeast{5, "inr"}}), "ok");
  // Too short here, and three characters with a digit on the next line: both must be caught, for
  // AmountAtLeast as for AmountBelow.
  EXPECT_EQ(with(Condition{condition::AmountAtLeast{5, "IN"}}), L + ".currency: use a 3-letter currency code like INR.");
  EXPECT_EQ(with(Condition{condition::AmountBelow{5, "IN1"}}), L + ".currency: use a 3-letter currency code like INR.");
  EXPECT_EQ(with(Condition{condition::AmountBelow{-1, std::nullopt}}), L + ".value: must be a number from 0 up.");
  // 0 and 4 lie just outside 1 to 3, each tried with a different tier condition.
  EXPECT_EQ(with(Condition{condition::TierIs{0}}), L + ".tier: must be 1 to 3.");
  EXPECT_EQ(with(Condition{condition::TierAtLeast{4}}), L + ".tier: must be 1 to 3.");
  EXPECT_EQ(with(Condition{condition::MonthsAtLeast{1200}}), "ok");
  EXPECT_EQ(with(Condition{condition::MonthsAtLeast{1201}}), L + ".months: must be 0 to 1200 months.");
  // An empty group is refused instead of counting as true or false.
  EXPECT_EQ(with(Condition{condition::Any{}}), L + ".of: combine 1 to 10 conditions.");
}

// A header that passes, with an id that uses a dot, a dash, an underscore and a capital, so only
// the content or a later change can fail.
Design design_of(DesignContent content) {
  Design d;
  d.id = "my.design-1_A";
  d.name = "Mine";
  d.content = std::move(content);
  return d;
}

// Flattens the three outcomes to one string. What is neither Ok nor TooNew is taken as Invalid,
// and std::get throws if that stops being so.
std::string check(const Design& d) {
  const DesignCheck c = validate_design(d);
  if (std::holds_alternative<design_check::Ok>(c)) return "ok";
  if (const auto* t = std::get_if<design_check::TooNew>(&c)) return "too new " + std::to_string(t->schema);
  return std::get<design_check::Invalid>(c).message;
}

// The default size is a canvas within the limits; tests of other rules can leave it alone.
Scene scene(std::string key, std::int32_t w = 1920, std::int32_t h = 1080) { return Scene{std::move(key), "Scene", w, h, std::nullopt, {}}; }

// A layer whose settings have the type "brand" is what the design check takes for the mark.
Widget mark() { return new_widget("m", WidgetKind::Layer, 0, 0, 10, 10, json::Value{{"type", "brand"}}); }

// One design is changed step by step, so each problem has to be put right before the next can
// show.
TEST(DesignCheck, Header) {
  const AlertContent alert{{{EventKey::Follow, EventLooks{{look("a")}}}}, {}};
  Design d = design_of(alert);
  EXPECT_EQ(check(d), "ok");
  d.schema = 3;
  EXPECT_EQ(check(d), "ok");
  d.schema = 4;
  // Now both the schema and the id are wrong. The answer is about the schema, which shows that a
  // design that is too new is turned away before its members are judged.
  d.id = "bad id";
  EXPECT_EQ(check(d), "too new 4");
  d.schema = 0;
  EXPECT_EQ(check(d), "schema: must be 1 or 2.");
  // The schema is right again, so the id spoiled above comes to light.
  d.schema = 1;
  EXPECT_EQ(check(d), "id: use letters, digits, dots, dashes or underscores (up to 80).");
  // One letter too many, a path separator, and a letter outside ASCII.
  for (std::string id : {std::string(81, 'a'), std::string("a/b"), std::string("é")}) {
    d.id = id;
    EXPECT_EQ(check(d), "id: use letters, digits, dots, dashes or underscores (up to 80).") << id;
  }
  d.id = std::string(80, 'a');
  d.name = "   ";
  EXPECT_EQ(check(d), "name: give the design a name of 1 to 60 characters.");
  // 64 characters in all, but the spaces around the name aren't counted, which leaves the allowed
  // 60.
  d.name = "  " + std::string(60, 'n') + "  ";
  EXPECT_EQ(check(d), "ok");
  d.description = std::string(201, 'd');
  EXPECT_EQ(check(d), "description: can be up to 200 characters.");
  // Back to the longest allowed description, so that the origin is the next thing to fail.
  d.description = std::string(200, 'd');
  d.origin.from = std::string(121, 'f');
  EXPECT_EQ(check(d), "origin.from: can be up to 120 characters.");
  d.origin.from.reset();
  // The design isn't built in, so the flag alone is enough to refuse it, even without a mark
  // layer.
  d.branded = true;
  EXPECT_EQ(check(d), "branded: only built-in designs carry the Corvalith mark.");

  Scene third = scene("brb");
  // The mark is put in the last of three scenes, so a check that looked only at the first would
  // miss it.
  third.layers = {mark()};
  Design theme = design_of(ThemeContent{{scene("in_game"), scene("offline"), third}, std::nullopt});
  EXPECT_EQ(check(theme), "content: the Corvalith mark layer is only in built-in designs; remove it.");
  // The same content passes once the design is built in and branded; the mark layer itself is
  // still found.
  theme.built_in = theme.branded = true;
  EXPECT_EQ(check(theme), "ok");
  EXPECT_TRUE(design_has_mark_layer(theme));
}

TEST(DesignCheck, Contents) {
  EXPECT_EQ(problem_text(validate_alert_content({})).value_or("ok"), "content.events: add a look for at least one event.");
  // No general events at all: a look for a single platform is enough.
  AlertContent twitch_only{{}, {{Platform::Twitch, {{EventKey::Follow, EventLooks{{look("a")}}}}}}};
  EXPECT_EQ(problem_text(validate_alert_content(twitch_only)).value_or("ok"), "ok");
  // The look is valid, so only the platform can be refused.
  AlertContent fb{{}, {{Platform::Facebook, {{EventKey::Follow, EventLooks{{look("a")}}}}}}};
  EXPECT_EQ(problem_text(validate_alert_content(fb)).value_or("ok"), "content.platform_events.facebook: that platform doesn't have stream alerts.");
  // An event entry without looks fails just as it does among the general events, with the platform
  // and the event in the path.
  AlertContent kick{{}, {{Platform::Kick, {{EventKey::Sub, EventLooks{}}}}}};
  EXPECT_EQ(problem_text(validate_alert_content(kick)).value_or("ok"), "content.platform_events.kick.sub: needs 1 to 10 looks.");

  ThemeContent nine;
  // The 1×1 canvases would be refused too, so the message shows that the number of scenes is
  // checked before the scenes themselves.
  for (int k = 0; k < 9; ++k) nine.scenes.push_back(scene("custom_" + std::to_string(k), 1, 1));
  EXPECT_EQ(problem_text(validate_theme_content(nine)).value_or("ok"), "content.scenes: a theme has 1 to 8 scenes.");
  // The repeated key is reported at index 2, where it comes the second time, and not at its first
  // use.
  ThemeContent twice{{scene("brb"), scene("offline"), scene("brb")}, "other.design"};
  EXPECT_EQ(problem_text(validate_theme_content(twice)).value_or("ok"), "content.scenes[2].key: two scenes are both \"brb\".");
  ThemeContent bad_ref{{scene("brb")}, "not an id"};
  EXPECT_EQ(problem_text(validate_theme_content(bad_ref)).value_or("ok"), "content.alert_design: that isn't a design id.");

  EXPECT_EQ(problem_text(validate_scene(scene("custom_12"), "content")).value_or("ok"), "ok");
  // Leading zeros are accepted, while the four digits of the next case are too many.
  EXPECT_EQ(problem_text(validate_scene(scene("custom_007"), "content")).value_or("ok"), "ok");
  EXPECT_EQ(problem_text(validate_scene(scene("custom_1000"), "content")).value_or("ok"),
            "content.key: use one of in_game, just_chatting, starting_soon, getting_ready, brb, paused, offline, ending (or custom_1 to custom_999).");
  Scene long_name = scene("brb");
  long_name.name = std::string(45, 'n');
  EXPECT_EQ(problem_text(validate_scene(long_name, "content")).value_or("ok"), "content.name: give the scene a name of 1 to 40 characters.");
  // The caller's path goes in front, here with a scene index, and a canvas that is too small is
  // reported under `layers`.
  Scene tiny = scene("brb", 100, 100);
  EXPECT_EQ(problem_text(validate_scene(tiny, "content.scenes[0]")).value_or("ok"),
            "content.scenes[0].layers: the canvas must be between 320×180 and 7680×4320.");
  Scene dark = scene("brb");
  dark.background = "dark";
  EXPECT_EQ(problem_text(validate_scene(dark, "content")).value_or("ok"), "content.background: \"dark\" isn't a colour; use #rrggbb.");

  // 40 by 20 is the smallest size allowed, so one pixel less in width fails below.
  WidgetContent w{WidgetKind::Label, 40, 20, json::Value::object(), json::Value::object()};
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "ok");
  w.w = 39;
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.w: must be 40 to 1920 px.");
  // The width is put right first, otherwise it would be reported in place of the height.
  w.w = 40;
  w.h = 1081;
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.h: must be 20 to 1080 px.");
  w.h = 20;
  // The style has a member of its own beside the settings and may not stand inside them as well.
  w.config = json::Value{{"style", json::Value::object()}};
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.config: must be the widget's settings, without its style.");
  // One long text is enough: the limit is on the settings as a whole, not on their number.
  w.config = json::Value{{"x", std::string(17'000, 'a')}};
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.config: the settings are too big.");
  w.config = json::Value::object();
  w.style = json::Value{{"variant", "Bad"}};
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.style.variant: use a short name in lowercase letters.");
  w.style = json::Value::object();
  // Shows that a widget design goes through the check of its kind's settings: the answer is that
  // check's text with "content." in front.
  w.widget = WidgetKind::Counter;
  w.config = json::Value{{"look", "Flip"}};
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.config.look: choose big_number, compact_pill, flip, per_platform.");
  // Layer is a valid widget kind in a scene, but a widget design can't be made for it.
  w.widget = WidgetKind::Layer;
  EXPECT_EQ(problem_text(validate_widget_design(w)).value_or("ok"), "content.widget: a widget design styles a live widget, not a layer.");
}

}  // namespace
}  // namespace corvalith::core
