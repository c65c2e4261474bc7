/*
 * Checks the format number, the mark and adoption rules, and the collecting and renaming of media
 * files. Small builders assemble designs from JSON literals and a few enum values, leaving other
 * members at their defaults, so a case shows little beyond the feature it is about. Results are
 * compared as numbers, ordered layers or exact JSON text.
 */
#include "core/design/checks/design_format.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/design/checks/design_format_level.hpp"
#include "core/design/design_media.hpp"

namespace corvalith::core {
namespace {

json::Value value(std::string_view text) { return json::parse_value(text).value(); }

Widget widget(WidgetKind kind, std::string_view config, std::string id = "w") {
  Widget w;
  w.id = std::move(id);
  w.kind = kind;
  w.config = value(config);
  return w;
}

Design alert(EventKey key, DesignVariation v) {
  AlertContent c;
  c.events[key].variations.push_back(std::move(v));
  Design d;
  d.content = c;
  return d;
}

DesignVariation look(TextAnim text = TextAnim::None, TextLoop loop = TextLoop::None) {
  DesignVariation v;
  v.id = "v";
  v.look.anim.text = text;
  v.look.anim.text_loop = loop;
  return v;
}

// Wraps the layers in a theme with one scene, so these cases go through the theme branch and not
// the plain scene one.
Design scene_of(std::vector<Widget> layers) {
  Scene s;
  s.layers = std::move(layers);
  ThemeContent t;
  t.scenes.push_back(std::move(s));
  Design d;
  d.content = t;
  return d;
}

TEST(DesignFormat, Versions) {
  EXPECT_EQ(design_format_version(alert(EventKey::Jewels, look())), 2u);
  EXPECT_EQ(design_format_version(alert(EventKey::Bits, look())), 1u);
  Design empty_platform = alert(EventKey::Bits, look());
  // operator[] inserts an empty entry for Twitch, and that alone raises the format from 1 to 2.
  std::get<AlertContent>(empty_platform.content).platform_events[Platform::Twitch];
  EXPECT_EQ(design_format_version(empty_platform), 2u);

  DesignVariation tiered = look();
  // TierIs sits two levels down, inside Any inside All, so the search has to follow nested
  // conditions. TierAtLeast below leaves the format at 1.
  tiered.condition = Condition{condition::All{{Condition{condition::PlatformIs{}}, Condition{condition::Any{{Condition{condition::TierIs{}}}}}}}};
  EXPECT_EQ(design_format_version(alert(EventKey::Sub, tiered)), 2u);
  DesignVariation at_least = look();
  at_least.condition = Condition{condition::TierAtLeast{}};
  EXPECT_EQ(design_format_version(alert(EventKey::Sub, at_least)), 1u);
  EXPECT_EQ(design_format_version(alert(EventKey::Jewels, look(TextAnim::WordRise))), 3u);
  EXPECT_EQ(design_format_version(alert(EventKey::Bits, look(TextAnim::Liquid))), 2u);
  EXPECT_EQ(design_format_version(alert(EventKey::Bits, look(TextAnim::None, TextLoop::Halo))), 3u);

  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Label, R"({"text_loop":"none"})")})), 1u);
  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Label, R"({"text_loop":"halo"})")})), 3u);
  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Label, R"({"text_loop":3})")})), 1u);
  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Layer, R"({"type":"text","text_anim":"fade_up"})")})), 3u);
  // The same animation on an image layer is ignored because the layer is not text.
  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Layer, R"({"type":"image","text_anim":"fade_up"})")})), 1u);
  EXPECT_EQ(design_format_version(scene_of({widget(WidgetKind::Layer, R"({"countdown_look":"roll"})")})), 2u);

  Design label;
  // A widget design is tested through its own kind and settings, with no layer list involved; the
  // style plays no part.
  label.content = WidgetContent{WidgetKind::Label, 10, 10, value(R"({"text_anim":"zoom_in"})"), json::Value()};
  EXPECT_EQ(design_format_version(label), 3u);
}

TEST(DesignFormat, LevelTests) {
  struct Case {
    WidgetKind kind;
    std::string_view config;
    bool want;
  };
  const Case cases[] = {
      {WidgetKind::Layer, R"({"countdown_look":"roll"})", true},  {WidgetKind::Layer, R"({"countdown_look":"ring"})", false},
      {WidgetKind::Layer, R"({"anim":{"loop":"drift"}})", true},  {WidgetKind::Layer, R"({"anim":{"loop":"pulse"}})", false},
      {WidgetKind::Label, R"({"countdown_look":"roll"})", false}, {WidgetKind::Layer, R"([1])", false},
  };
  for (const auto& c : cases) {
    const Widget w = widget(c.kind, c.config);
    EXPECT_EQ(layers_need_format_2(std::span(&w, 1)), c.want) << c.config;
  }
  // "wave" counts as a loop but not as an animation: a loop need only differ from "none", while an
  // animation must be one of five names.
  for (auto [config, want] : {std::pair<std::string_view, bool>{R"({"text_anim":"word_rise"})", true},
                              {R"({"text_loop":"wave"})", true}, {R"({"text_anim":"wave"})", false},
                              {R"({"text_loop":"none"})", false}, {R"({"text_loop":3})", false}, {"{}", false},
                              {"[]", false}}) {
    EXPECT_EQ(text_anim_needs_format_3(value(config)), want) << config;
  }
  EXPECT_TRUE(is_brand_mark_layer(widget(WidgetKind::Layer, R"({"type":"brand"})")));
  EXPECT_FALSE(is_brand_mark_layer(widget(WidgetKind::Layer, R"({"type":"Brand"})")));
  EXPECT_FALSE(is_brand_mark_layer(widget(WidgetKind::Layer, R"("brand")")));
  EXPECT_FALSE(is_brand_mark_layer(widget(WidgetKind::Label, R"({"type":"brand"})")));
}

TEST(DesignFormat, Adoption) {
  // The mark stands between two other layers, so its removal also shows that their order is kept.
  // The flip_in text gives the expected schema of 3.
  Design theme = scene_of({widget(WidgetKind::Layer, R"({"type":"image"})", "a"),
                           widget(WidgetKind::Layer, R"({"type":"brand"})", "mark"),
                           widget(WidgetKind::Layer, R"({"type":"text","text_anim":"flip_in"})", "b")});
  theme.branded = true;
  theme.built_in = true;
  theme.id = "old";
  Design own = adopt_design(theme, "new", Origin{OriginType::Duplicate, "old", std::nullopt}, 1234);
  EXPECT_EQ(own.id, "new");
  EXPECT_FALSE(own.branded);
  EXPECT_TRUE(own.built_in);
  EXPECT_EQ(own.origin.type, OriginType::Duplicate);
  EXPECT_EQ(own.created_at, 1234);
  EXPECT_EQ(own.updated_at, 1234);
  EXPECT_EQ(own.schema, 3u);
  const auto& layers = std::get<ThemeContent>(own.content).scenes[0].layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].id, "a");
  EXPECT_EQ(layers[1].id, "b");

  Design w;
  // Both members hold "brand", but only the one in the style is removed.
  w.content = WidgetContent{WidgetKind::Goal, 10, 10, value(R"({"brand":1})"), value(R"({"brand":"x","color":"#fff"})")};
  Design adopted = adopt_design(w, "n", Origin{}, 5);
  const auto& c = std::get<WidgetContent>(adopted.content);
  EXPECT_EQ(json::value_to_text(c.style), R"({"color":"#fff"})");
  EXPECT_EQ(json::value_to_text(c.config), R"({"brand":1})");
}

TEST(DesignMedia, CollectRenameAndUse) {
  Scene one, two;
  one.layers = {widget(WidgetKind::Layer, R"({"media":"intro.webm","poster":"asset:logo.png"})")};
  // intro.webm is in both scenes but is listed once. "asset:logo.png" is left out while the bare
  // "asset" is kept, and the number in "alt_media" is skipped.
  two.layers = {widget(WidgetKind::Layer, R"({"media":"intro.webm","loop_media":"asset","alt_media":5})")};
  ThemeContent t;
  t.scenes = {one, two};
  Design theme;
  theme.content = t;
  EXPECT_EQ(collect_design_files(theme), (MediaRefs{"intro.webm", "asset"}));

  DesignVariation v = look();
  v.look.media.ref = "a.png";
  v.look.media.alt_ref = "a.png";
  v.look.sound.ref = "b.png";
  Design d = alert(EventKey::Follow, v);
  std::get<AlertContent>(d.content).events[EventKey::Raid].variations.push_back(look());
  EXPECT_EQ(collect_design_files(d), (MediaRefs{"a.png", "b.png"}));
  // Only a.png is in the map, so b.png keeps its name. Both `ref` and `alt_ref` held a.png; a
  // missed one would leave the old name in the list.
  rename_design_media(d, {{"a.png", "a-2.png"}});
  EXPECT_EQ(collect_design_files(d), (MediaRefs{"a-2.png", "b.png"}));

  Design w;
  w.content = WidgetContent{WidgetKind::Layer, 1, 1, value(R"({"media":"x.png"})"), json::Value()};
  EXPECT_TRUE(collect_design_files(w).empty());

  // The rename reaches "media", leaves "poster" because b.png is not in the map, and keeps the
  // number as it is. The expected text has its keys in alphabetical order, not in the order
  // written here.
  Widget layer = widget(WidgetKind::Layer, R"({"media":"a.png","poster":"b.png","on_show_media":7})");
  resolve_media_refs(layer, {{"a.png", "a-2.png"}});
  EXPECT_EQ(json::value_to_text(layer.config), R"({"media":"a-2.png","on_show_media":7,"poster":"b.png"})");

  Overlay o;
  // Both widgets name a poster, but only the one of the Layer kind counts as using its file.
  o.widgets = {widget(WidgetKind::Label, R"({"poster":"p.png"})"), widget(WidgetKind::Layer, R"({"poster":"q.png"})")};
  EXPECT_TRUE(overlay_uses_media(o, "q.png"));
  EXPECT_FALSE(overlay_uses_media(o, "p.png"));
}

}  // namespace
}  // namespace corvalith::core
