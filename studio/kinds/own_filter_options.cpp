// The panels of the video filters only the Studio has: looks, shapes, adjustment,
// border, shadow, area blur, rounded corners, background removal, video delay and
// the shader effect, whose choices include the effects installed plug-ins bring.
#include "studio/kinds/kind_option.hpp"
#include "ziroraraz/engine/apply/plugin_effects.hpp"
#include "ziroraraz/gpu/effects/shader_presets.hpp"

namespace corvalith::studio {

namespace {

// Whole-number slider in steps of 1. The suffix brings its own space where one is wanted, as in "
// px" against "%".
KindOption slider(std::string_view key, std::string_view label, double min, double max, std::string_view suffix = "") {
  return with_suffix(as_slider(number_option(key, label, "int", min, max, 1)), suffix);
}

// A setting from 0 to 1 in steps of 0.01, so the slider has 100 steps.
KindOption fraction(std::string_view key, std::string_view label) {
  return as_slider(number_option(key, label, "float", 0, 1, 0.01));
}

// The times follow the pixel rate, so they change together: twice the frames halves 5.7 s to about
// 2.9 s, and 4K, with four times the pixels of 1080p, leaves about 0.7 s.
constexpr std::string_view kDelayHelp =
    "Pictures wait in memory, as video. The longest that fits: about 5.7 s at 1080p30, 2.9 s at 1080p60, 1.6 s at "
    "1440p60, 0.7 s at 4K60 (a third of that for a picture with transparency). Past it the delay is cut short.";

// Builds the effect list anew on each call, in the order own shader, ready presets, plug-in
// effects, so it shows the plug-ins listed at that moment.
KindOptions shader() {
  // The value custom is what the shown-when conditions below compare with. Changing it here alone
  // would leave the file, text and extra settings without a matching choice.
  std::vector<std::pair<std::string, json::Value>> presets = {{"Your own", "custom"}};
  for (const auto& ready : ziroraraz::shader_effect_presets()) {
    presets.emplace_back(std::string(ready.name), std::string(ready.id));
  }
  for (const auto& plugin : ziroraraz::list_plugin_effects()) {
    // The prefix keeps a plug-in's effect apart from a ready preset with the same id: an id of
    // glow is stored as plugin:glow.
    presets.emplace_back(plugin.name + " (plugin)", "plugin:" + plugin.id);
  }
  // Built ahead of the list because its text type and font are set as members, not through a
  // helper that returns the option.
  auto typed = with_shown_when(new_kind_option("shader_text", "Or type one here", "text"), "preset", "custom");
  typed.text_type = "multiline";
  typed.monospace = true;
  // The first two parameters are offered for each effect. The third and fourth, like the shader
  // file and text, belong to the custom choice.
  return {list_option("preset", "Effect", choice_items_from_pairs(presets)),
          with_shown_when(with_file_filter(new_kind_option("shader_file", "Shader file", "path"),
                                           "WGSL Shaders (*.wgsl);;All Files (*.*)"),
                          "preset", "custom"),
          std::move(typed),
          fraction("param1", "Strength"),
          fraction("param2", "Size or speed"),
          with_shown_when(fraction("param3", "Setting 3"), "preset", "custom"),
          with_shown_when(fraction("param4", "Setting 4"), "preset", "custom")};
}

}  // namespace

// Picks the panel by exact kind id. An empty optional means the kind isn't one of these, which
// lets a caller tell it from a filter with settings.
std::optional<KindOptions> own_filter_options(std::string_view kind) {
  if (kind == "corvalith_look") {
    return KindOptions{list_option("look", "Look",
                                   {{"Warm", 0},
                                    {"Cool", 1},
                                    {"Teal and orange", 2},
                                    {"Black and white", 3},
                                    {"Vintage", 4},
                                    {"Punchy", 5},
                                    {"Soft fade", 6}}),
                       slider("strength", "Strength", 0, 100, "%")};
  }
  if (kind == "corvalith_shape") {
    return KindOptions{
        list_option("shape", "Shape", {{"Circle", 0}, {"Hexagon", 1}, {"Diamond", 2}, {"Star", 3}, {"Heart", 4}}),
        slider("feather", "Soft edge", 0, 200, " px"), new_kind_option("stretch", "Stretch to fill", "bool")};
  }
  if (kind == "corvalith_adjust") {
    // Exposure can't use the slider helper, which makes whole numbers: it runs from -3 to 3 in
    // steps of 0.05, 120 steps in all.
    return KindOptions{with_suffix(as_slider(number_option("exposure", "Exposure", "float", -3, 3, 0.05)), " EV"),
                       slider("contrast", "Contrast", -100, 100),
                       slider("highlights", "Highlights", -100, 100),
                       slider("shadows", "Shadows", -100, 100),
                       slider("saturation", "Saturation", -100, 100),
                       slider("vibrance", "Vibrance", -100, 100),
                       slider("temperature", "Temperature", -100, 100),
                       slider("tint", "Tint", -100, 100)};
  }
  if (kind == "corvalith_border") {
    return KindOptions{slider("width", "Width", 0, 200, " px"), new_kind_option("color", "Colour", "color_alpha"),
                       slider("radius", "Radius", 0, 1000, " px")};
  }
  if (kind == "corvalith_shadow") {
    // The two offsets are plain number fields and may be negative: by their labels, -20 in x moves
    // the shadow left and -20 in y moves it up.
    return KindOptions{
        with_suffix(number_option("x", "Move right", "int", -200, 200, 1), " px"),
        with_suffix(number_option("y", "Move down", "int", -200, 200, 1), " px"),
        slider("blur", "Blur", 0, 200, " px"),
        new_kind_option("color", "Colour", "color_alpha"),
        with_help(new_kind_option("outside", "Keep its size", "bool"),
                  "On: the shadow spills outside its box. Off: the picture shrinks to make room.")};
  }
  // Position starts at 0% but width and height at 1%, so the panel can't describe an area of no
  // size. Strength starts at 1 for the same reason.
  if (kind == "corvalith_blur_area") {
    return KindOptions{list_option("mode", "Hide it with", {{"Blur", 0}, {"Pixels", 1}}),
                       slider("strength", "Strength", 1, 200, " px"),
                       slider("area_x", "From the left", 0, 100, "%"),
                       slider("area_y", "From the top", 0, 100, "%"),
                       slider("area_w", "Width", 1, 100, "%"),
                       slider("area_h", "Height", 1, 100, "%")};
  }
  if (kind == "corvalith_rounded_corners") return KindOptions{slider("radius", "Radius", 0, 1000, " px")};
  if (kind == "corvalith_remove_background") {
    // The blur amount is tied to the value 1, the number behind "Blur it", not to its label.
    // Renumbering the modes means changing the condition too.
    return KindOptions{list_option("mode", "Background", {{"Remove it", 0}, {"Blur it", 1}}),
                       slider("soft", "Soft edge", 0, 40, "%"),
                       with_shown_when(slider("blur", "Blur", 2, 100, " px"), "mode", 1)};
  }
  if (kind == "corvalith_video_delay") {
    // The range reaches 20 s in steps of 10 ms, beyond the times the help text gives, so the text
    // has to say that a longer delay is cut short.
    return KindOptions{with_help(with_suffix(number_option("delay_ms", "Delay", "int", 0, 20000, 10), " ms"), kDelayHelp),
                       new_kind_option("audio", "Delay its sound too", "bool")};
  }
  if (kind == "corvalith_shader") return shader();
  return std::nullopt;
}

}  // namespace corvalith::studio
