/*
 * Checks that layer_type answers only for a layer whose config is an object with a string "type",
 * and is empty otherwise.
 */
#include "core/design/widget.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(Widget, LayerType) {
  struct Case {
    WidgetKind kind;
    json::Value config;
    std::string_view want;
  };
  // The last row has a usable type but the wrong kind, which shows that the kind decides first.
  const Case cases[] = {
      {WidgetKind::Layer, json::Value{{"type", "brand"}}, "brand"},
      {WidgetKind::Layer, json::Value{{"type", "image"}, {"src", "a.png"}}, "image"},
      {WidgetKind::Layer, json::Value::object(), ""},
      {WidgetKind::Layer, json::Value{{"type", 3}}, ""},
      {WidgetKind::Layer, json::Value::array(), ""},
      {WidgetKind::Chat, json::Value{{"type", "brand"}}, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Widget w = new_widget("w", cases[i].kind, 0, 0, 10, 10, cases[i].config);
    EXPECT_EQ(layer_type(w), cases[i].want) << i;
  }
}

}  // namespace
}  // namespace corvalith::core
