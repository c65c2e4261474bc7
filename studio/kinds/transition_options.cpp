// The panels of the transition kinds that have settings: luma wipe, slide, swipe,
// fade to colour and stinger. A cut, a fade and a move have no panel.
#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

namespace {

// The second text of each pair is the value a panel stores; the first is what the user reads.
// Slide and swipe share the list, so a change here reaches both panels.
std::vector<ChoiceItem> directions() {
  return {{"Left", "left"}, {"Right", "right"}, {"Up", "up"}, {"Down", "down"}};
}

}  // namespace

// Kinds are matched by their exact id. Any other id gets nullopt, which tells the caller there is
// no panel, rather than an empty list of options.
std::optional<KindOptions> transition_kind_options(std::string_view kind) {
  if (kind == "wipe_transition") {
    return KindOptions{
        with_file_filter(new_kind_option("luma_image", "Image", "path"),
                         "Image Files (*.png *.jpg *.jpeg *.bmp);;All Files (*.*)"),
        as_slider(number_option("luma_softness", "Softness", "float", 0, 1, 0.01)),
        new_kind_option("luma_invert", "Invert", "bool"),
    };
  }
  if (kind == "slide_transition") return KindOptions{list_option("direction", "Direction", directions())};
  if (kind == "swipe_transition") {
    return KindOptions{list_option("direction", "Direction", directions()),
                       new_kind_option("swipe_in", "Swipe in", "bool")};
  }
  if (kind == "fade_to_color_transition") {
    return KindOptions{new_kind_option("color", "Colour", "color"),
                       with_suffix(as_slider(number_option("switch_point", "Fully coloured at", "int", 0, 100, 1)), "%")};
  }
  if (kind == "obs_stinger_transition") {
    // One number serves both units: with type 0 it counts milliseconds, so 60000 is a minute, and
    // with type 1 it counts frames. The range stays the same when the type changes.
    return KindOptions{
        with_file_filter(new_kind_option("path", "Video", "path"),
                         "Video Files (*.mp4 *.mov *.webm *.mkv);;All Files (*.*)"),
        list_option("transition_point_type", "Switch scenes at", {{"Time (milliseconds)", 0}, {"Frame", 1}}),
        number_option("transition_point", "Switch point", "int", 0, 60000, 1),
    };
  }
  return std::nullopt;
}

}  // namespace corvalith::studio
