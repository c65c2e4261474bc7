// The panels of the OBS vocabulary's video filters that the Studio draws itself:
// crop, image mask and blend, colour lookup, colour correction, scroll, luma key,
// colour key, chroma key and sharpen.
#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

namespace {

// Shorthand for a number drawn as a slider. The crop edges and the width and height limits call
// number_option directly instead, because a range of thousands of pixels is easier to type than to
// drag.
KindOption slider(std::string_view key, std::string_view label, std::string_view kind, double min, double max,
                  double step) {
  return as_slider(number_option(key, label, kind, min, max, step));
}

KindOptions crop() {
  // "relative" decides which pair joins left and top: right and bottom when it is on, width and
  // height when it is off. On a picture 1920 wide, left 100 with right 100 keeps 1720 columns, the
  // same as left 100 with width 1720. Edges may be negative, sizes may not.
  return {new_kind_option("relative", "Trim each edge", "bool"),
          number_option("left", "Left", "int", -8192, 8192, 1),
          number_option("top", "Top", "int", -8192, 8192, 1),
          with_shown_when(number_option("right", "Right", "int", -8192, 8192, 1), "relative", true),
          with_shown_when(number_option("bottom", "Bottom", "int", -8192, 8192, 1), "relative", true),
          with_shown_when(number_option("cx", "Width", "int", 0, 8192, 1), "relative", false),
          with_shown_when(number_option("cy", "Height", "int", 0, 8192, 1), "relative", false)};
}

KindOptions mask() {
  // The second text of each choice is the name of an OBS effect file and is what the settings
  // hold, so it must stay exactly as OBS spells it. The labels can be reworded freely.
  return {list_option("type", "Type",
                      {{"Cut out by its transparency", "mask_alpha_filter.effect"},
                       {"Cut out by its brightness", "mask_color_filter.effect"},
                       {"Darken (multiply)", "blend_mul_filter.effect"},
                       {"Lighten (add)", "blend_add_filter.effect"},
                       {"Subtract", "blend_sub_filter.effect"}}),
          with_file_filter(new_kind_option("image_path", "Image", "path"),
                           "Image Files (*.bmp *.tga *.png *.jpeg *.jpg *.jxr *.gif *.psd *.webp);;All Files (*.*)"),
          new_kind_option("color", "Colour", "color"),
          slider("opacity", "Opacity", "float", 0, 1, 0.0001),
          new_kind_option("stretch", "Stretch to fill", "bool")};
}

KindOptions lookup_table() {
  return {with_file_filter(new_kind_option("image_path", "Image", "path"),
                           "Image or cube files (*.png *.cube);;All Files (*.*)"),
          slider("clut_amount", "Amount", "float", 0, 1, 0.0001),
          new_kind_option("passthrough_alpha", "Keep transparency", "bool")};
}

KindOptions colour_correction() {
  // The ranges aren't symmetric everywhere: saturation runs from -1 to 5, while hue turns half a
  // circle either way in degrees. The finer 0.0001 step belongs to the narrow ranges, where
  // opacity still gets 10000 steps from 0 to 1.
  return {slider("gamma", "Gamma", "float", -3, 3, 0.01),
          slider("contrast", "Contrast", "float", -4, 4, 0.01),
          slider("brightness", "Brightness", "float", -1, 1, 0.0001),
          slider("saturation", "Saturation", "float", -1, 5, 0.01),
          slider("hue_shift", "Hue", "float", -180, 180, 0.01),
          slider("opacity", "Opacity", "float", 0, 1, 0.0001),
          new_kind_option("color_multiply", "Multiply by colour", "color"),
          new_kind_option("color_add", "Add colour", "color")};
}

KindOptions scroll() {
  // Speeds are signed, so a negative one scrolls the other way and 0 holds that axis still. Each
  // limit is a switch plus a size that shows while the switch is on; the size starts at 1, so "no
  // limit" is told by the switch and not by a zero.
  return {with_suffix(slider("speed_x", "Sideways", "float", -500, 500, 1), " px/s"),
          with_suffix(slider("speed_y", "Up or down", "float", -500, 500, 1), " px/s"),
          new_kind_option("limit_cx", "Limit width", "bool"),
          with_shown_when(number_option("cx", "Width", "int", 1, 8192, 1), "limit_cx", true),
          new_kind_option("limit_cy", "Limit height", "bool"),
          with_shown_when(number_option("cy", "Height", "int", 1, 8192, 1), "limit_cy", true),
          new_kind_option("loop", "Loop", "bool")};
}

KindOptions luma_key() {
  // Brightness is measured from 0 for black to 1 for white. Each end of the kept range has its own
  // softness on that same scale, so the two edges can be tuned apart.
  return {slider("luma_max", "Brightest kept", "float", 0, 1, 0.0001),
          slider("luma_max_smooth", "Bright edge softness", "float", 0, 1, 0.0001),
          slider("luma_min", "Darkest kept", "float", 0, 1, 0.0001),
          slider("luma_min_smooth", "Dark edge softness", "float", 0, 1, 0.0001)};
}

// The colour key and the chroma key share one panel; the chroma key has spill
// reduction and no red.
KindOptions colour_key(bool chroma) {
  std::vector<ChoiceItem> colours = {{"Green", "green"}, {"Blue", "blue"}};
  // The list is built in steps so that red lands between blue and magenta. The colour key offers
  // green, blue, red, magenta and custom; the chroma key offers the same without red.
  if (!chroma) colours.push_back({"Red", "red"});
  colours.push_back({"Magenta", "magenta"});
  colours.push_back({"Custom", "custom"});
  // The free colour shows while the type equals "custom", so that word must match the value pushed
  // into the list above.
  KindOptions out = {list_option("key_color_type", "Key colour", colours),
                     with_shown_when(new_kind_option("key_color", "Your colour", "color"), "key_color_type", "custom"),
                     slider("similarity", "Similarity", "int", 1, 1000, 1),
                     slider("smoothness", "Smoothness", "int", 1, 1000, 1)};
  // Pushed at this point so that spill follows smoothness and comes before opacity; the options
  // after it are common to both keys.
  if (chroma) out.push_back(slider("spill", "Spill reduction", "int", 1, 1000, 1));
  out.push_back(slider("opacity", "Opacity", "float", 0, 1, 0.0001));
  out.push_back(slider("contrast", "Contrast", "float", -4, 4, 0.01));
  out.push_back(slider("brightness", "Brightness", "float", -1, 1, 0.0001));
  // Gamma is narrower here than in colour correction: -1 to 1 instead of -3 to 3.
  out.push_back(slider("gamma", "Gamma", "float", -1, 1, 0.01));
  return out;
}

KindOptions sharpen() { return {slider("sharpness", "Sharpness", "float", 0, 1, 0.01)}; }

}  // namespace

// Where a filter has a plain id and a "_v2" id, both lead to the same panel, so a collection
// holding either one is edited alike. An id that isn't listed gives nullopt.
std::optional<KindOptions> video_filter_options(std::string_view kind) {
  if (kind == "crop_filter") return crop();
  if (kind == "mask_filter" || kind == "mask_filter_v2") return mask();
  if (kind == "clut_filter") return lookup_table();
  if (kind == "color_filter" || kind == "color_filter_v2") return colour_correction();
  if (kind == "scroll_filter") return scroll();
  if (kind == "luma_key_filter" || kind == "luma_key_filter_v2") return luma_key();
  if (kind == "color_key_filter" || kind == "color_key_filter_v2") return colour_key(false);
  if (kind == "chroma_key_filter" || kind == "chroma_key_filter_v2") return colour_key(true);
  if (kind == "sharpness_filter" || kind == "sharpness_filter_v2") return sharpen();
  return std::nullopt;
}

}  // namespace corvalith::studio
