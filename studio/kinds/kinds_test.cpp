// The kind vocabulary against what the page and the document rely on: the offer,
// the defaults each kind starts from, the option panels and their JSON form, which
// kinds carry sound, and the transition names.
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/transitions.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/kinds/kind_offer.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::text_of;

// Pins the sizes, some positions and the JSON form of the offer, then the wider set of ids that an
// import accepts.
TEST(KindOffer, ListsWhatThePageOffersInItsOrder) {
  const auto offer = studio_kind_catalogue();
  EXPECT_EQ(offer.inputs.size(), 20U);
  EXPECT_EQ(offer.filters.size(), 30U);
  EXPECT_EQ(offer.transitions.size(), 8U);
  EXPECT_EQ(offer.encoders.size(), 2U);
  EXPECT_EQ(offer.inputs.front(), (KindEntry{"color_source_v3", "Colour"}));
  // The three last filters are checked by index, so a row added or moved before them shows up
  // here.
  EXPECT_EQ(offer.filters[27].id, "invert_polarity_filter");
  EXPECT_EQ(offer.filters[28].id, "corvalith_remove_background");
  EXPECT_EQ(offer.filters[29].id, "corvalith_deepfilter");
  const auto json = kind_offer_to_json(offer);
  // The empty list must still be present as an array, not left out.
  EXPECT_EQ(json["outputs"], parse("[]"));
  EXPECT_EQ(json["encoders"][1], parse(R"({"id":"obs_x264","name":"x264"})"));

  const auto importable = importable_kinds();
  // "display_capture" and the Linux kinds come only from the further ids, while "browser_source"
  // is in both tables.
  for (const auto* offered : {"display_capture", "av_capture_input", "browser_source", "color_source",
                               "pulse_input_capture", "pulse_output_capture", "alsa_input_capture", "v4l2_input",
                               "xshm_input"}) {
    EXPECT_TRUE(importable.sources.contains(offered)) << offered;
  }
  // "cut_transition" is offered, but as a transition, so it must not leak into the sources; the
  // other three are in neither source table.
  for (const auto* missing : {"game_capture", "text_gdiplus", "cut_transition", "xcomposite_input"}) {
    EXPECT_FALSE(importable.sources.contains(missing)) << missing;
  }
  EXPECT_TRUE(importable.filters.contains("noise_suppress_filter"));
  EXPECT_EQ(importable.sources.size(), 33U);  // 20 offered + 14 more, browser_source in both
}

// What a new source, filter or transition starts from, as its JSON text.
TEST(KindDefaults, EachKindStartsFromItsSettings) {
  // The expected text is compared exactly, so member order and number form count: "db" must be
  // 0.0, while "size" must be 64 without a decimal point.
  struct Case {
    std::string_view kind;
    std::string_view want;  // "" for none
  };
  // "Color_source_v3" differs from a known id only by its capital and must find nothing. The two
  // colour source versions start from different colours, so an older id can't simply borrow the
  // newer one's defaults. "{}" means the kind is known and has no settings, which differs from a
  // kind with no defaults at all.
  const Case cases[] = {
      {"color_source_v3", R"({"color":4291940817,"height":0,"width":0})"},
      {"color_source", R"({"color":4294967295,"height":0,"width":0})"},
      {"Color_source_v3", ""},
      {"fade_transition", ""},
      {"cut_transition", ""},
      {"scene", ""},
      {"game_capture", ""},
      {"text_gdiplus_v2", ""},
      {"invert_polarity_filter", "{}"},
      {"corvalith_freeze", "{}"},
      {"gain_filter", R"({"db":0.0})"},
      {"noise_suppress_filter_v2", R"({"method":"rnnoise","suppress_level":-30})"},
      {"chroma_key_filter", R"({"brightness":0.0,"contrast":0.0,"gamma":0.0,"key_color_type":"green","opacity":1.0,)"
                            R"("similarity":400,"smoothness":80,"spill":100})"},
      {"corvalith_adjust", R"({"contrast":0,"exposure":0.0,"highlights":0,"saturation":0,"shadows":0,)"
                           R"("temperature":0,"tint":0,"vibrance":0})"},
      {"corvalith_shadow", R"({"blur":24,"color":2147483648,"x":0,"y":8})"},
      {"corvalith_inputs", R"({"color_held":4280244991,"color_rest":3425183784,"color_text":4294967295,)"
                           R"("keys":"_ W _ / A S D","layout":"wasd","size":64})"},
      {"corvalith_web_text", R"({"color1":4294967295,"color2":4294967295,"drop_shadow":false,"every":30,)"
                             R"("font":{"face":"Helvetica","flags":1,"size":72,"style":"Bold"},"outline":true,)"
                             R"("path":"","url":"https://","words":"{}"})"},
      {"corvalith_countdown", R"({"before":"Starting in ","color1":4294967295,"color2":4294967295,)"
                              R"("drop_shadow":false,"end":"Starting now","font":{"face":"Helvetica","flags":1,)"
                              R"("size":96,"style":"Bold"},"minutes":5,"mode":"for","outline":true,"seconds":0,)"
                              R"("until":"21:00"})"},
      {"wasapi_output_capture", R"({"device_id":"default"})"},
      {"sck_audio_capture", R"({"application":"","type":0})"},
      {"av_capture_input_v2", R"({"device":"","fps":0,"resolution":""})"},
      {"fade_to_color_transition", R"({"color":4278190080,"switch_point":50})"},
      {"wipe_transition", R"({"luma_image":"","luma_invert":false,"luma_softness":0.03})"},
      {"obs_stinger_transition", R"({"path":"","transition_point":500,"transition_point_type":0})"},
      {"expander_filter", R"({"attack_time":10,"detector":"RMS","output_gain":0.0,"presets":"expander",)"
                          R"("ratio":2.0,"release_time":50,"threshold":-40.0})"},
  };
  for (const auto& c : cases) {
    const auto d = kind_defaults(c.kind);
    // An empty expectation stands for no result, which is why kinds with an empty settings object
    // are written as "{}" above.
    if (c.want.empty()) {
      EXPECT_FALSE(d) << c.kind;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the result; a failure here
      // ends the test and the cases after it don't run.
      ASSERT_TRUE(d) << c.kind;
      EXPECT_EQ(text_of(*d), c.want) << c.kind;
    }
  }
  const auto page = kind_defaults("browser_source");
  ASSERT_TRUE(page);
  EXPECT_EQ(text_or_empty(*page, "url").size(), 37U);
  // Both web page kinds must start from equal settings.
  EXPECT_EQ(*page, *kind_defaults("corvalith_web"));
  const auto shader = kind_defaults("corvalith_shader");
  ASSERT_TRUE(shader);
  // Only the opening of the shader text is checked, so the rest can change without touching this
  // test.
  EXPECT_TRUE(text_or_empty(*shader, "shader_text").starts_with("// Each point of the picture"));
}

// Takes whole source objects rather than kind ids, to show which id picks the defaults and how the
// stored settings go over them.
TEST(KindDefaults, SettingsLaidOverDefaults) {
  struct Case {
    std::string_view source;
    std::string_view want;
  };
  // In the first case "versioned_id" wins over "id": the colour source's defaults are used, and
  // the stored width 640 replaces 0 while colour and height stay. An unknown kind keeps just its
  // own settings. Settings that aren't an object ("loud") are ignored, and a source that isn't an
  // object (7) gives an empty object.
  const Case cases[] = {
      {R"({"id":"image_source","versioned_id":"color_source_v3","settings":{"width":640}})",
       R"({"color":4291940817,"height":0,"width":640})"},
      {R"({"id":"limiter_filter"})", R"({"release_time":60,"threshold":-6.0})"},
      {R"({"id":"plugin_kind","settings":{"a":[1]}})", R"({"a":[1]})"},
      {R"({"id":"gain_filter","settings":"loud"})", R"({"db":0.0})"},
      {"7", "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(settings_with_defaults(parse(c.source))), c.want) << c.source;
}

TEST(KindOptions, EachPanelInItsOrderWithItsDefaults) {
  // A count of 0 expects a list without options, and -1 expects no list.
  struct Case {
    std::string_view kind;
    int count;  // -1: no panel
    std::string_view first_key;
  };
  // "wipe_transitions" and "wipe_transitio" are one letter too long and too short, so matching by
  // prefix would be caught. Older and newer ids of the text source must both lead to a panel with
  // 14 options.
  const Case cases[] = {
      {"wipe_transition", 3, "luma_image"}, {"fade_transition", -1, ""},     {"corvalith_freeze", 0, ""},
      {"invert_polarity_filter", 0, ""},    {"corvalith_vst", 0, ""},        {"wipe_transitions", -1, ""},
      {"wipe_transitio", -1, ""},           {"scene", -1, ""},               {"game_capture", -1, ""},
      {"text_ft2_source", 14, "font"},      {"text_ft2_source_v2", 14, "font"}, {"browser_source", 8, "is_local_file"},
      {"corvalith_web", 8, "is_local_file"}, {"ffmpeg_source", 12, "is_local_file"}, {"vlc_source", 3, "playlist"},
      {"crop_filter", 7, "relative"},       {"mask_filter", 5, "type"},      {"chroma_key_filter_v2", 9, "key_color_type"},
      {"color_key_filter", 8, "key_color_type"}, {"compressor_filter", 6, "ratio"}, {"noise_suppress_filter", 1, "suppress_level"},
      {"corvalith_shader", 7, "preset"},    {"corvalith_adjust", 8, "exposure"}, {"screen_capture", 2, "type"},
      {"dshow_input", 3, "video_device_id"}, {"v4l2_input", 3, "device_id"}, {"pulse_output_capture", 1, "device_id"},
      {"sck_audio_capture", 1, "type"},
  };
  for (const auto& c : cases) {
    // Default-made listings are passed instead of the system's, so the test doesn't ask for the
    // devices of the computer it runs on.
    const auto list = kind_option_list(c.kind, DeviceListings{});
    if (c.count < 0) {
      EXPECT_FALSE(list) << c.kind;
      continue;
    }
    ASSERT_TRUE(list) << c.kind;
    EXPECT_EQ(static_cast<int>(list->size()), c.count) << c.kind;
    // front() on an empty vector is undefined, so the first key is compared only when there is
    // one.
    if (!list->empty()) {
      EXPECT_EQ(list->front().key, c.first_key) << c.kind;
    }
  }

  // The defaults are checked on what kind_entry returns.
  const auto stinger = kind_entry("obs_stinger_transition", DeviceListings{});
  ASSERT_TRUE(stinger);
  const auto json = kind_options_to_json(*stinger);
  // The x in the raw string delimiter is needed because the label "Time (milliseconds)" contains a
  // closing bracket followed by a quote, which would end a plain raw string. The label "Frame"
  // pairs with the stored value 1, and the default 0 selects the first label.
  EXPECT_EQ(json[1]["choices"], parse(R"x(["Time (milliseconds)","Frame"])x"));
  EXPECT_EQ(json[1]["values"], parse("[0,1]"));
  EXPECT_EQ(json[1]["default"], parse("0"));
  EXPECT_EQ(json[2]["min"], parse("0.0"));
  EXPECT_EQ(json[2]["max"], parse("60000.0"));
  // Covers both ways of writing an unset member: "shown_when" is left out, while "min" is present
  // as null.
  EXPECT_FALSE(json[2].contains("shown_when"));
  EXPECT_EQ(json[0]["min"], parse("null"));
  // A key the defaults lack gets no default.
  const auto text = kind_options_to_json(*kind_entry("text_ft2_source", DeviceListings{}));
  EXPECT_FALSE(text[2].contains("default")) << text[2]["key"];
  // The option shows only while "from_file" is false.
  EXPECT_EQ(text[1]["shown_when"], parse(R"({"key":"from_file","values":[false]})"));
  EXPECT_EQ(text[0]["default"]["face"], "Helvetica");

  const auto background = kind_option_list("corvalith_remove_background", DeviceListings{});
  // The condition compares with the stored number 1, not with the label of a choice.
  EXPECT_EQ(kind_options_to_json(*background)[2]["shown_when"], parse(R"({"key":"mode","values":[1]})"));
  const auto chroma = kind_option_list("chroma_key_filter", DeviceListings{});
  EXPECT_EQ(chroma->front().choices.size(), 4U);
  const auto shader = kind_option_list("corvalith_shader", DeviceListings{});
  // At least nine, so more presets can be added; being an ASSERT, it also guards the front() calls
  // below.
  ASSERT_GE(shader->front().choices.size(), 9U);
  EXPECT_EQ(shader->front().choices.front(), "Your own");
  EXPECT_EQ(shader->front().values.front(), "custom");
}

// Replaces the device queries with fixed answers, then checks how they turn into choices and how
// capture_target uses them to refresh stored settings.
TEST(KindOptions, CaptureListsAreWhatThisComputerHas) {
  DeviceListings listings;
  listings.displays = [] {
    return std::vector<CaptureDisplay>{{0, 1920, 1080, "HDMI-1"}, {1, 1280, 1024, "DP-2"}};
  };
  listings.windows = [] {
    // The first window has a colon in its title and the second has no application, the two special
    // cases used below.
    return std::vector<CaptureWindow>{{"a:b", "app", 77}, {"No app", "", 78}};
  };
  listings.cameras = [] { return std::vector<DeviceEntry>{{"/dev/video0", "Webcam"}}; };
  listings.audio_inputs = [] { return std::vector<DeviceEntry>{{"mic.1", "Desk mic"}}; };
  // No answer at all, as opposed to an empty list of sources.
  listings.ndi_sources = []() -> std::optional<std::vector<std::string>> { return std::nullopt; };

  const auto monitor = kind_options_to_json(*kind_option_list("monitor_capture", listings));
  // Labels count displays from 1 while the stored values count from 0, so display 0 reads "Display
  // 1".
  EXPECT_EQ(monitor[0]["choices"], parse(R"x(["Display 1 (1920x1080)","Display 2 (1280x1024)"])x"));
  EXPECT_EQ(monitor[0]["values"], parse("[0,1]"));
  const auto app = kind_options_to_json(*kind_option_list("wasapi_process_output_capture", listings));
  // Only one choice is left, as the window without an application can't be offered for application
  // audio.
  EXPECT_EQ(app[0]["choices"], parse(R"(["[app.exe]: a:b"])"));
  // Colons separate the parts of the stored value, so the one in the title "a:b" is written as
  // #3A. The middle part is empty, which gives the two colons before "app.exe".
  EXPECT_EQ(app[0]["values"], parse(R"(["a#3Ab::app.exe"])"));
  const auto window = kind_options_to_json(*kind_option_list("window_capture", listings));
  // Window capture stores the window number and keeps the window that has no application.
  EXPECT_EQ(window[0]["values"], parse("[77,78]"));
  const auto camera = kind_options_to_json(*kind_option_list("dshow_input", listings));
  EXPECT_EQ(camera[0]["values"], parse(R"(["/dev/video0"])"));
  EXPECT_EQ(camera[1]["values"][0], "");
  EXPECT_EQ(camera[2]["values"][0], 0);
  const auto mic = kind_options_to_json(*kind_option_list("wasapi_input_capture", listings));
  // "default" comes ahead of the listed devices.
  EXPECT_EQ(mic[0]["values"], parse(R"(["default","mic.1"])"));
  const auto ndi = kind_option_list("ndi_source", listings);
  ASSERT_TRUE(ndi);
  // With no NDI answer the panel still exists and its first option just has no choices.
  EXPECT_TRUE(ndi->front().choices.empty());

  // The readable names of a capture's target follow its numbers.
  auto settings = parse(R"({"window":77,"owner_name":"old"})");
  // Window 77 is listed, so its title is added and the outdated owner name "old" is replaced by
  // "app".
  capture_target("window_capture", settings, true, listings);
  EXPECT_EQ(settings, parse(R"({"owner_name":"app","window":77,"window_name":"a:b"})"));
  settings = parse(R"({"window":99,"owner_name":"old","window_name":"old"})");
  // Window 99 isn't listed, so both old names are removed instead of staying to describe another
  // window; the number itself is kept.
  capture_target("game_capture", settings, true, listings);
  EXPECT_EQ(settings, parse(R"({"window":99})"));
  settings = parse(R"({"monitor":1})");
  capture_target("monitor_capture", settings, false, listings);
  // Monitor 1 is the second listed display, hence "DP-2".
  EXPECT_EQ(settings["monitor_id"], "DP-2");
  settings = parse(R"({"monitor":5,"monitor_id":"HDMI-1"})");
  capture_target("monitor_capture", settings, false, listings);
  // Monitor 5 doesn't exist in the listings, so the id left from an earlier choice goes.
  EXPECT_FALSE(settings.contains("monitor_id"));
  settings = parse(R"({"monitor":1})");
  // The same number under "display_capture" gets no monitor_id, so the name is tied to the kind
  // and not to the "monitor" setting alone.
  capture_target("display_capture", settings, false, listings);
  EXPECT_FALSE(settings.contains("monitor_id"));
}

TEST(KindSound, PictureKindsAreSilent) {
  struct Case {
    std::string_view kind;
    bool sound;
  };
  // The cases cover each way to an answer in kind_has_audio. "text_gdiplus" and "slideshow_v2"
  // aren't on its silent list, so their false has to come from the engine's table, while
  // "some_plugin" is true only because nothing knows it.
  const Case cases[] = {
      {"dshow_input", false},      {"image_source", false},     {"color_source_v2", false}, {"text_gdiplus", false},
      {"slideshow_v2", false},     {"corvalith_clone", false},  {"source-clone", false},    {"scene", false},
      {"group", false},            {"v4l2_input", false},       {"macos-avcapture-fast", false},
      {"corvalith_visualizer", false}, {"corvalith_inputs", false}, {"", false},
      {"ffmpeg_source", true},     {"browser_source", true},    {"ndi_source", true},       {"monitor_capture", true},
      {"wasapi_input_capture", true}, {"vlc_source", true},     {"corvalith_replay", true}, {"some_plugin", true},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_has_audio(c.kind), c.sound) << c.kind;
}

TEST(KindNames, TransitionDisplayNames) {
  struct Case {
    std::string_view name;
    std::string_view kind;  // "" for none
  };
  // Letter case is ignored, but spaces are not trimmed: "FADE" matches and " fade" doesn't. The
  // offer's label "Fade to Colour" finds nothing while "fade TO color" does, so these names can't
  // be taken from the label table.
  const Case cases[] = {{"Luma Wipe", "wipe_transition"}, {"FADE", "fade_transition"}, {" fade", ""},
                        {"Fade to Colour", ""}, {"fade TO color", "fade_to_color_transition"}, {"stinger", "obs_stinger_transition"}};
  // value_or turns a missing kind into the empty text that the table uses for none.
  for (const auto& c : cases) EXPECT_EQ(transition_kind_for_name(c.name).value_or(""), c.kind) << c.name;
}

}  // namespace
}  // namespace corvalith::studio
