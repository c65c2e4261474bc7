/*
 * Holds the starting settings of sources, captures, filters and transitions, and builds on them
 * what the Stage asks of a kind. kind_defaults tries five tables in turn; kind_entry lays the
 * result over the panel's options, and settings_with_defaults passes it on through a catalogue for
 * one source. capture_target is separate: it rewrites the readable names in a capture's settings
 * from its numeric target and the current device listings. StudioKindCatalogue ties these together
 * and keeps the listings that its options and capture upkeep use.
 */
#include "studio/kinds/kind_defaults.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "studio/document/document_reading.hpp"
#include "studio/kinds/kind_offer.hpp"
#include "ziroraraz/gpu/effects/shader_presets.hpp"

namespace corvalith::studio {

namespace {

using Member = std::pair<std::string_view, Value>;

// Builds a JSON object from key and value pairs. The values are copied, since an initializer
// list's elements are const, and a key given twice would keep its last value.
Value object_of(std::initializer_list<Member> members) {
  Value out = Value::object();
  for (const auto& [key, value] : members) out[std::string(key)] = value;
  return out;
}

// The views are turned into strings so that the JSON value owns its text. In the tables below
// flags is 1 with "Bold" and 0 with "Regular"; keep the two in step when changing a style.
Value font(std::string_view face, std::uint64_t size, std::string_view style, std::uint64_t flags) {
  return object_of({{"face", std::string(face)}, {"flags", flags}, {"size", size}, {"style", std::string(style)}});
}

Value empty_array() { return Value::array(); }

// Both colours are larger than a signed 32-bit integer can hold, so the unsigned 64-bit type keeps
// them positive in the JSON.
constexpr std::uint64_t kWhite = 4294967295;       // FF FF FF FF
constexpr std::uint64_t kOpaqueBlack = 4278190080;  // FF 00 00 00
constexpr std::string_view kBrowserPage = "https://obsproject.com/browser-source";
constexpr std::string_view kPageCss = "body { background-color: rgba(0, 0, 0, 0); margin: 0px auto; overflow: hidden; }";

// An exact, case-sensitive match. The array size has to equal the number of ids written: a larger
// one would leave empty entries at the end, which an empty kind would match.
template <std::size_t N>
bool one_of(std::string_view kind, const std::array<std::string_view, N>& ids) {
  return std::find(ids.begin(), ids.end(), kind) != ids.end();
}

// Each table answers none for a kind it doesn't list, which sends kind_defaults on to the next
// one. The ids are compared whole, so a new version suffix needs its own entry.
std::optional<Value> source_defaults(std::string_view k) {
  // The v3 id starts from another colour than the two older ids, so the two lines can't be merged.
  if (k == "color_source_v3") return object_of({{"color", std::uint64_t{4291940817}}, {"width", 0}, {"height", 0}});
  if (k == "color_source" || k == "color_source_v2") return object_of({{"color", kWhite}, {"width", 0}, {"height", 0}});
  if (k == "image_source") return object_of({{"file", ""}, {"unload", false}, {"linear_alpha", false}});
  if (one_of(k, std::array<std::string_view, 3>{"slideshow", "slideshow_v2", "image_slide_show"})) {
    return object_of({{"files", empty_array()}, {"slide_time", 8000}, {"transition", "fade"},
                      {"transition_speed", 700}, {"loop", true}, {"randomize", false}});
  }
  if (k == "text_ft2_source" || k == "text_ft2_source_v2") {
    return object_of({{"font", font("Helvetica", 256, "Regular", 0)}, {"text", ""}, {"color1", kWhite},
                      {"color2", kWhite}, {"outline", false}, {"drop_shadow", false}, {"word_wrap", false},
                      {"custom_width", 0}, {"antialiasing", true}, {"align", "left"}, {"bk_color", kOpaqueBlack},
                      {"bk_opacity", 0}});
  }
  if (k == "ndi_source") return object_of({{"ndi_source_name", ""}});
  if (k == "corvalith_clone") return object_of({{"clone", ""}, {"filters", true}});
  if (k == "corvalith_countdown") {
    return object_of({{"mode", "for"}, {"minutes", 5}, {"seconds", 0}, {"until", "21:00"}, {"before", "Starting in "},
                      {"end", "Starting now"}, {"font", font("Helvetica", 96, "Bold", 1)}, {"color1", kWhite},
                      {"color2", kWhite}, {"outline", true}, {"drop_shadow", false}});
  }
  if (k == "corvalith_visualizer") {
    return object_of({{"source", ""}, {"bars", 32}, {"width", 800}, {"height", 200}, {"color", kWhite},
                      {"mirror", false}});
  }
  if (k == "corvalith_web_text") {
    // The default for "words" is a text of two braces, not a JSON object, unlike the nested
    // "font".
    return object_of({{"url", "https://"}, {"path", ""}, {"words", "{}"}, {"every", 30},
                      {"font", font("Helvetica", 72, "Bold", 1)}, {"color1", kWhite}, {"color2", kWhite},
                      {"outline", true}, {"drop_shadow", false}});
  }
  if (k == "corvalith_inputs") {
    return object_of({{"layout", "wasd"}, {"keys", "_ W _ / A S D"}, {"size", 64},
                      {"color_rest", std::uint64_t{3425183784}}, {"color_held", std::uint64_t{4280244991}},
                      {"color_text", kWhite}});
  }
  if (k == "corvalith_replay") return object_of({{"local_file", ""}, {"switch", true}});
  if (k == "ffmpeg_source") {
    return object_of({{"is_local_file", true}, {"local_file", ""}, {"input", ""}, {"input_format", ""},
                      {"reconnect_delay_sec", 2}, {"ffmpeg_options", ""}, {"looping", false},
                      {"restart_on_activate", true}, {"close_when_inactive", false}, {"clear_on_media_end", true},
                      {"hw_decode", true}, {"speed_percent", 100}});
  }
  if (k == "vlc_source") return object_of({{"playlist", empty_array()}, {"loop", true}, {"shuffle", false}});
  return std::nullopt;
}

// Ids of several systems stand side by side here, WASAPI next to PulseAudio and Core Audio, so the
// lookup gives the same answer on whichever system it runs. Neither game_capture nor
// display_capture has defaults in the tables, though capture_target handles both.
std::optional<Value> capture_defaults(std::string_view k) {
  // There is no default "monitor_id": capture_target derives it from the number in "monitor".
  if (k == "monitor_capture") return object_of({{"monitor", 0}, {"capture_cursor", true}});
  if (k == "window_capture") return object_of({{"cursor", true}});
  if (k == "screen_capture") {
    return object_of({{"type", 0}, {"show_cursor", true}, {"application", ""}, {"exclude_apps", empty_array()}});
  }
  if (k == "xshm_input") return object_of({{"screen", 0}, {"show_cursor", true}});
  if (k == "dshow_input") return object_of({{"video_device_id", ""}, {"resolution", ""}, {"fps", 0}});
  if (k == "v4l2_input") return object_of({{"device_id", ""}, {"resolution", ""}, {"fps", 0}});
  if (k == "av_capture_input" || k == "av_capture_input_v2") {
    return object_of({{"device", ""}, {"resolution", ""}, {"fps", 0}});
  }
  if (one_of(k, std::array<std::string_view, 5>{"wasapi_input_capture", "wasapi_output_capture", "pulse_input_capture",
                                                 "pulse_output_capture", "coreaudio_input_capture"})) {
    return object_of({{"device_id", "default"}});
  }
  if (k == "coreaudio_output_capture" || k == "sck_audio_capture") return object_of({{"type", 0}, {"application", ""}});
  if (k == "wasapi_process_output_capture") return object_of({{"window", ""}});
  if (k == "browser_source" || k == "corvalith_web") {
    return object_of({{"is_local_file", false}, {"local_file", ""}, {"url", std::string(kBrowserPage)},
                      {"width", 800}, {"height", 600}, {"fps", 30}, {"css", std::string(kPageCss)},
                      {"reroute_audio", false}});
  }
  return std::nullopt;
}

// The literal decides the JSON number type: 0.0 is stored as a floating number and 0 as an
// integer. Keep the form when editing a value, because a reader that tests for integers, as whole
// does below, tells them apart.
std::optional<Value> filter_defaults(std::string_view k) {
  if (k == "chroma_key_filter" || k == "chroma_key_filter_v2") {
    return object_of({{"key_color_type", "green"}, {"similarity", 400}, {"smoothness", 80}, {"spill", 100},
                      {"opacity", 1.0}, {"contrast", 0.0}, {"brightness", 0.0}, {"gamma", 0.0}});
  }
  if (k == "color_key_filter" || k == "color_key_filter_v2") {
    // The chroma key and the colour key share most keys but not their scale of defaults:
    // similarity starts at 400 there and 80 here, and only the chroma key has "spill".
    return object_of({{"key_color_type", "green"}, {"similarity", 80}, {"smoothness", 50}, {"opacity", 1.0},
                      {"contrast", 0.0}, {"brightness", 0.0}, {"gamma", 0.0}});
  }
  if (k == "corvalith_adjust") {
    return object_of({{"exposure", 0.0}, {"contrast", 0}, {"highlights", 0}, {"shadows", 0}, {"saturation", 0},
                      {"vibrance", 0}, {"temperature", 0}, {"tint", 0}});
  }
  if (k == "color_filter" || k == "color_filter_v2") {
    return object_of({{"gamma", 0.0}, {"contrast", 0.0}, {"brightness", 0.0}, {"saturation", 0.0}, {"hue_shift", 0.0},
                      {"opacity", 1.0}, {"color_multiply", std::uint64_t{16777215}}, {"color_add", 0}});
  }
  if (k == "luma_key_filter" || k == "luma_key_filter_v2") {
    return object_of({{"luma_max", 1.0}, {"luma_max_smooth", 0.0}, {"luma_min", 0.0}, {"luma_min_smooth", 0.0}});
  }
  if (k == "sharpness_filter" || k == "sharpness_filter_v2") return object_of({{"sharpness", 0.08}});
  if (k == "crop_filter") {
    return object_of({{"relative", true}, {"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}, {"cx", 0}, {"cy", 0}});
  }
  if (k == "mask_filter" || k == "mask_filter_v2") {
    return object_of({{"type", "mask_color_filter.effect"}, {"image_path", ""}, {"color", std::uint64_t{16777215}},
                      {"opacity", 1.0}, {"stretch", false}});
  }
  if (k == "clut_filter") return object_of({{"image_path", ""}, {"clut_amount", 1.0}, {"passthrough_alpha", false}});
  if (k == "scroll_filter") {
    return object_of({{"speed_x", 0.0}, {"speed_y", 0.0}, {"limit_cx", false}, {"cx", 100}, {"limit_cy", false},
                      {"cy", 100}, {"loop", true}});
  }
  if (k == "corvalith_rounded_corners") return object_of({{"radius", 24}});
  if (k == "corvalith_border") return object_of({{"width", 6}, {"color", kWhite}, {"radius", 0}});
  if (k == "corvalith_shadow") {
    return object_of({{"x", 0}, {"y", 8}, {"blur", 24}, {"color", std::uint64_t{2147483648}}});
  }
  if (k == "corvalith_shape") return object_of({{"shape", 0}, {"feather", 0}, {"stretch", false}});
  if (k == "corvalith_blur_area") {
    return object_of({{"mode", 0}, {"strength", 48}, {"area_x", 25}, {"area_y", 25}, {"area_w", 50}, {"area_h", 50}});
  }
  if (k == "corvalith_look") return object_of({{"look", 0}, {"strength", 100}});
  if (k == "corvalith_shader") {
    // The starting text comes from the engine on each call, so it follows whatever the engine
    // gives for a new shader. It is copied into a string for the JSON value to own.
    return object_of({{"preset", "custom"}, {"shader_file", ""},
                      {"shader_text", std::string(ziroraraz::new_shader_effect_text())}, {"param1", 0.5},
                      {"param2", 0.5}, {"param3", 0.5}, {"param4", 0.5}});
  }
  // An empty object means a known kind with nothing to set; none would mean an unknown kind, and
  // callers treat the two differently.
  if (k == "corvalith_freeze" || k == "invert_polarity_filter") return Value::object();
  if (k == "corvalith_video_delay") return object_of({{"delay_ms", 200}, {"audio", false}});
  return std::nullopt;
}

// Also holds corvalith_remove_background. Which table a kind stands in makes no difference to the
// result, since kind_defaults searches all five, as long as the id isn't in two of them.
std::optional<Value> audio_defaults(std::string_view k) {
  if (k == "gain_filter") return object_of({{"db", 0.0}});
  if (k == "noise_gate_filter") {
    // The gate closes at a lower level than it opens, -32 against -26, so a sound hovering around
    // one threshold doesn't switch it back and forth.
    return object_of({{"close_threshold", -32.0}, {"open_threshold", -26.0}, {"attack_time", 25}, {"hold_time", 200},
                      {"release_time", 150}});
  }
  if (k == "compressor_filter") {
    return object_of({{"ratio", 10.0}, {"threshold", -18.0}, {"attack_time", 6}, {"release_time", 60},
                      {"output_gain", 0.0}, {"sidechain_source", "none"}});
  }
  if (k == "limiter_filter") return object_of({{"threshold", -6.0}, {"release_time", 60}});
  if (k == "expander_filter") {
    return object_of({{"presets", "expander"}, {"ratio", 2.0}, {"threshold", -40.0}, {"attack_time", 10},
                      {"release_time", 50}, {"output_gain", 0.0}, {"detector", "RMS"}});
  }
  if (k == "upward_compressor_filter") {
    return object_of({{"ratio", 0.5}, {"threshold", -20.0}, {"attack_time", 10}, {"release_time", 50},
                      {"output_gain", 0.0}, {"knee_width", 10.0}});
  }
  if (k == "basic_eq_filter") return object_of({{"low", 0.0}, {"mid", 0.0}, {"high", 0.0}});
  if (k == "noise_suppress_filter" || k == "noise_suppress_filter_v2") {
    return object_of({{"method", "rnnoise"}, {"suppress_level", -30}});
  }
  if (k == "corvalith_remove_background") return object_of({{"mode", 0}, {"soft", 10}, {"blur", 24}});
  if (k == "corvalith_deepfilter") return object_of({{"strength", 40}});
  if (k == "corvalith_vst") return object_of({{"path", ""}, {"cid", ""}, {"name", ""}, {"state", ""}});
  return std::nullopt;
}

std::optional<Value> transition_defaults(std::string_view k) {
  if (k == "swipe_transition") return object_of({{"direction", "left"}, {"swipe_in", false}});
  if (k == "slide_transition") return object_of({{"direction", "left"}});
  if (k == "fade_to_color_transition") return object_of({{"color", kOpaqueBlack}, {"switch_point", 50}});
  if (k == "wipe_transition") {
    return object_of({{"luma_image", ""}, {"luma_softness", 0.03}, {"luma_invert", false}});
  }
  if (k == "obs_stinger_transition") {
    return object_of({{"path", ""}, {"transition_point_type", 0}, {"transition_point", 500}});
  }
  return std::nullopt;
}

bool is_window_kind(std::string_view k) { return k == "game_capture" || k == "window_capture"; }
bool is_screen_kind(std::string_view k) {
  return k == "screen_capture" || k == "display_capture" || k == "monitor_capture";
}

std::optional<std::uint64_t> whole(const Value* v) {
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  const auto n = v->get<std::int64_t>();
  if (n < 0) return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

}  // namespace

std::optional<Value> kind_defaults(std::string_view kind) {
  // The first table that knows the kind wins, so an id entered twice would hide the later entry.
  // Each call builds a new object that the caller may change freely.
  for (const auto table : {source_defaults, capture_defaults, filter_defaults, audio_defaults, transition_defaults}) {
    if (auto d = table(kind)) return d;
  }
  return std::nullopt;
}

// Makes new system listings for this one call; use the other overload to supply listings of your
// own.
std::optional<KindOptions> kind_entry(std::string_view kind) { return kind_entry(kind, system_device_listings()); }

// Starts from the panel's options, so a kind without a panel gives none even if it has defaults. A
// kind with a panel but no defaults keeps its options as they came.
std::optional<KindOptions> kind_entry(std::string_view kind, const DeviceListings& listings) {
  auto list = kind_option_list(kind, listings);
  if (!list) return std::nullopt;
  const auto defaults = kind_defaults(kind);
  if (!defaults) return list;
  for (auto& option : *list) {
    const Value* d = member(*defaults, option.key);
    // Overwrites whatever default the option came with, clearing it when the table lacks the key.
    // The value is copied because d points into defaults, which ends with this function.
    option.default_value = d != nullptr ? std::optional<Value>(*d) : std::nullopt;
  }
  return list;
}

Value settings_with_defaults(const Value& source) {
  if (!source.is_object()) return Value::object();
  // Made once and shared by later calls. The catalogue's defaults don't touch the listings, so
  // empty ones do and no device is asked.
  static const StudioKindCatalogue kDefaultsOnly{DeviceListings{}};
  const Value* own = member(source, "settings");
  // A source without "settings" passes a null value as its own part.
  return settings_over_defaults(kDefaultsOnly, kind_of(source), own != nullptr ? *own : Value());
}

// Works in two steps on the same settings: window names first, if asked for, then the monitor's
// id. Settings that aren't an object, and kinds that capture neither a window nor a screen, are
// left untouched.
void capture_target(std::string_view kind, Value& settings, bool refresh_window_names, const DeviceListings& listings) {
  if (!settings.is_object() || !(is_window_kind(kind) || is_screen_kind(kind))) return;
  const auto window = whole(member(settings, "window"));
  const Value* type = member(settings, "type");
  // For the screen kinds a "type" of 1 marks a window as the target; window and game captures need
  // no such mark.
  const bool window_type = type != nullptr && type->is_number_integer() && type->get<std::int64_t>() == 1;
  const bool window_target = window && refresh_window_names && (is_window_kind(kind) || window_type);
  if (window_target) {
    // The old names go before the search, so a window that is no longer listed ends up with no
    // names instead of stale ones. The same happens when there is no window lister.
    settings.erase("owner_name");
    settings.erase("window_name");
    if (listings.windows) {
      // Listed handles have 32 bits, so only the low 32 bits of the stored number are compared:
      // 4294967301, which is 2^32 + 5, looks for handle 5.
      const auto handle = static_cast<std::uint32_t>(*window & 0xFFFFFFFFu);
      for (const auto& w : listings.windows()) {
        if (w.handle != handle) continue;
        settings["owner_name"] = w.app;
        settings["window_name"] = w.title;
        // Stops at the first window with this handle; a later entry with the same one is ignored.
        break;
      }
    }
  }
  // Runs whatever refresh_window_names says, but not when the capture is aimed at a window.
  // Without a usable "monitor" number the stored "monitor_id" stays as it is.
  if (kind == "monitor_capture" && !(window && window_type)) {
    if (const auto monitor = whole(member(settings, "monitor"))) {
      std::optional<std::string> id;
      if (listings.displays) {
        for (const auto& d : listings.displays()) {
          if (d.index == *monitor) id = d.id;
        }
      }
      // With displays 0 and 1 listed, a "monitor" of 1 stores that display's id, while 5 matches
      // none and removes the old id, so it can't name a display the number doesn't point at.
      if (id) {
        settings["monitor_id"] = *id;
      } else {
        settings.erase("monitor_id");
      }
    }
  }
}

// Keeps the listing functions, not their results, so panels opened later can show devices plugged
// in meanwhile.
StudioKindCatalogue::StudioKindCatalogue(DeviceListings listings) : listings_(std::move(listings)) {}

std::optional<Value> StudioKindCatalogue::defaults(std::string_view kind) const { return kind_defaults(kind); }

// None is passed on as none, so a kind without a panel stays distinct from one whose options are
// empty.
std::optional<Value> StudioKindCatalogue::options(std::string_view kind) const {
  auto entry = kind_entry(kind, listings_);
  if (!entry) return std::nullopt;
  return kind_options_to_json(*entry);
}

bool StudioKindCatalogue::has_audio(std::string_view kind) const { return kind_has_audio(kind); }

// Pairs each offered id with its display name, for inputs and filters only; transitions aren't
// included.
KindLabels StudioKindCatalogue::labels() const {
  const auto offer = studio_kind_catalogue();
  KindLabels out;
  for (const auto& k : offer.inputs) out.sources.emplace_back(k.id, k.name);
  for (const auto& k : offer.filters) out.filters.emplace_back(k.id, k.name);
  return out;
}

// Changes only the settings passed in. window_changed decides whether the window names are looked
// up again; the monitor's id is brought up to date either way.
void StudioKindCatalogue::fill_capture_target(std::string_view kind, Value& settings, bool window_changed) const {
  capture_target(kind, settings, window_changed, listings_);
}

}  // namespace corvalith::studio
