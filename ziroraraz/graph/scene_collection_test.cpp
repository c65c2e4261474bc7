/*
 * Checks the scene-collection reader by feeding it small JSON documents and comparing the
 * resulting graph, down to the exact notes and their order. Most tests go through read, which
 * parses the text and reads it for a 1920 by 1080 canvas, and then pick sources out with
 * source_named. One test calls read_source_content and expand_file_list directly and works on real
 * files in a temporary folder. The last one covers documents and files that are refused before any
 * graph is built.
 */
#include "ziroraraz/graph/scene_collection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ziroraraz/graph/graph_test_support.hpp"
#include "ziroraraz/graph/sound/sidechain.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::doc;

// The canvas size matters to some checks: a colour source with no width of its own comes out 1920
// wide.
EngineGraph read(std::string_view text, const GraphReadServices& services = {}) {
  return read_obs_scene_collection(doc(text), 1920, 1080, services);
}

// Gives the first match, or null, which the tests use to show that an entry became an alias or was
// left out. The pointer leads into g, so the graph has to be kept in a variable while it is used.
const GraphSource* source_named(const EngineGraph& g, std::string_view name) {
  for (const auto& s : g.sources) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// An empty object must give an empty graph with no notes. A global slot works without any sources
// array, gets the first id, 1, and is on everywhere when its entry says nothing about it.
TEST(SceneCollection, EmptyDocumentAndGlobalSlot) {
  const auto empty = read("{}");
  EXPECT_TRUE(empty.sources.empty() && empty.scenes.empty() && empty.notes.empty());
  EXPECT_FALSE(empty.program_scene || empty.top_layer_scene);
  const auto slot = read(R"({"DesktopAudioDevice1":{"id":"wasapi_output_capture","name":"Desktop"}})");
  ASSERT_EQ(slot.sources.size(), 1U);
  EXPECT_TRUE(slot.sources[0].audio);
  EXPECT_TRUE(slot.sources[0].everywhere_main && slot.sources[0].everywhere_vertical);
  EXPECT_EQ(slot.sources[0].id, 1U);
}

// One document covers ordinary reading: fallbacks for wrongly typed values, items that name
// sources, groups and later scenes, an item's own filters, and the final scene order. The item
// named Nobody must vanish without leaving a note.
TEST(SceneCollection, SourcesScenesItemsAndOrder) {
  const auto g = read(R"({
    "current_program_scene": "B",
    "corvalith_top_layer": "G",
    "scene_order": [{"name":"B"},{"name":"A"}],
    "sources": [
      {"id":"color_source_v3","name":"Back","settings":{},"volume":0.5,"uuid":"x"},
      {"id":"image_source","name":"Pic","settings":{"file":"/p.png"},
       "filters":[{"id":"crop_filter","settings":{"left":4}},{"id":"gain_filter","enabled":false}]},
      {"id":"wasapi_input_capture","name":"Mic","settings":{},"sync":1.5,"mixers":259,"volume":"1"},
      {"id":"scene","name":"A","settings":{"items":[
         {"name":"Back","id":1},{"name":"Nobody","id":2},{"name":"G","id":3},
         {"name":"Pic","id":4,"corvalith_filters":[],"corvalith_show":"stream","scale_filter":"bicubic"}]}},
      {"id":"scene","name":"C","settings":{"items":[]}},
      {"id":"group","name":"G","settings":{"cx":300,"cy":200,"items":[{"name":"Pic","id":9}]}},
      {"id":"scene","name":"B","settings":{"items":[{"name":"A","id":5,"visible":false}]}}
    ]})");
  // front() is evaluated only when the check fails, and then there is at least one note.
  EXPECT_TRUE(g.notes.empty()) << g.notes.front();
  EXPECT_EQ(g.program_scene, "B");
  EXPECT_FALSE(g.top_layer_scene);  // a group is never the top layer
  ASSERT_EQ(g.scenes.size(), 4U);
  // Document order is A, C, G, B. The listed B and A come first, then C and G as they stood.
  EXPECT_EQ(g.scenes[0].name, "B");
  EXPECT_EQ(g.scenes[1].name, "A");
  EXPECT_EQ(g.scenes[2].name, "C");
  EXPECT_EQ(g.scenes[3].name, "G");
  EXPECT_EQ(g.group_names, std::vector<std::string>{"G"});

  const auto* back = source_named(g, "Back");
  ASSERT_NE(back, nullptr);
  // The settings are empty, so both the colour and the width are fallbacks, the width being that
  // of the canvas.
  EXPECT_EQ(std::get<spec::Color>(back->content).color, 0xFFD1D1D1U);
  EXPECT_EQ(std::get<spec::Color>(back->content).width, 1920U);
  EXPECT_FALSE(back->audio);  // no sound, whatever the object holds
  const auto* mic = source_named(g, "Mic");
  ASSERT_TRUE(mic && mic->audio);
  // The document gives 1.5, which isn't a whole number, so the fallback 0 is used.
  EXPECT_EQ(mic->audio->sync_ns, 0);
  // 259 is 0x103, and the low byte is kept.
  EXPECT_EQ(mic->audio->mixers, 3);
  // The document holds the text "1" and not a number; the fallback is 1.0 as well.
  EXPECT_EQ(mic->audio->volume, 1.0F);
  // The everywhere flags are set for global slots, and this entry comes from the sources array.
  EXPECT_FALSE(mic->everywhere_main);

  const auto& a = g.scenes[1].items;
  ASSERT_EQ(a.size(), 3U);  // the unknown name is dropped
  EXPECT_EQ(a[0].source, back->id);
  EXPECT_TRUE(a[1].group);
  EXPECT_EQ(a[1].group_width, 300U);
  // Pic has a crop filter, but the item's empty corvalith_filters array replaces it, so the item
  // has filters of its own and none in the list.
  EXPECT_TRUE(a[2].own_filters);
  EXPECT_TRUE(a[2].filters.empty());
  EXPECT_EQ(a[2].show, ShowOn::StreamOnly);
  EXPECT_EQ(a[2].scale_filter, ScaleFilter::Bicubic);
  EXPECT_EQ(g.scenes[3].items[0].filters.size(), 1U);  // the source's crop
  EXPECT_FALSE(g.scenes[0].items[0].visible);
}

// Covers the noise rule, two entries for one camera, captures that fall back on what already runs
// under their name, and the notes for what is left out.
TEST(SceneCollection, NoiseRuleDeviceAliasesAndNotes) {
  GraphReadServices services;
  // Asked by name when an application capture has no app picked. It knows two of the three such
  // entries, so New App still ends as a note.
  services.existing_source_content = [](std::string_view name) -> std::optional<SourceSpec> {
    if (name == "Running App") return spec::AppAudio{"game"};
    if (name == "Was A Mic") return spec::MicrophoneAudio{"default"};
    return std::nullopt;
  };
  const auto g = read(R"({"sources":[
      {"id":"wasapi_input_capture","name":"Mic","filters":[
        {"id":"noise_suppress_filter","settings":{"suppress_level":-30}},
        {"id":"gain_filter","settings":{"db":3}},
        {"id":"noise_suppress_filter_v2","settings":{}},
        {"id":"noise_suppress_filter","settings":{"suppress_level":-18}},
        {"id":"mystery_filter"}]},
      {"id":"dshow_input","name":"Cam A","settings":{"video_device_id":"Cam:\\\\?\\usb#1"}},
      {"id":"dshow_input","name":"Cam B","settings":{"video_device_id":"Other name:\\\\?\\USB#1"},
       "filters":[{"id":"corvalith_rounded_corners"}]},
      {"id":"wasapi_process_output_capture","name":"Running App","settings":{"window":"a:b:"}},
      {"id":"wasapi_process_output_capture","name":"New App","settings":{"window":""}},
      {"id":"wasapi_process_output_capture","name":"Was A Mic","settings":{"window":""}},
      {"id":"window_capture","name":"Win","settings":{"window":"Title:Class:prog.exe"}},
      {"id":"scene","name":"S","settings":{"items":[{"name":"Cam B","id":1}]}}
    ]})",
                      services);
  const auto* mic = source_named(g, "Mic");
  ASSERT_NE(mic, nullptr);
  // Five filters shrink to two: the three noise filters become one in the place of the first, the
  // gain stays, and the unknown one turns into a note.
  ASSERT_EQ(mic->audio_effects.size(), 2U);
  // 50 is the largest strength among the strong removals.
  EXPECT_EQ(mic->audio_effects[0], AudioEffect(audio_effect::StrongNoiseRemoval{50}));
  EXPECT_EQ(mic->audio_effects[1], AudioEffect(audio_effect::Gain{3}));
  // The two ids differ in the text before the colon and in letter case, yet they give the same
  // device key.
  EXPECT_EQ(source_named(g, "Cam B"), nullptr);  // an alias of Cam A
  const auto* cam_a = source_named(g, "Cam A");
  ASSERT_EQ(g.scenes[0].items.size(), 1U);
  EXPECT_EQ(g.scenes[0].items[0].source, cam_a->id);
  EXPECT_EQ(g.scenes[0].items[0].filters.size(), 1U);  // the alias keeps its own picture filters
  const auto* app = source_named(g, "Running App");
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->audio);
  const auto* was_mic = source_named(g, "Was A Mic");
  ASSERT_NE(was_mic, nullptr);
  EXPECT_TRUE(was_mic->audio) << "what runs on under the name keeps its sound";
  EXPECT_EQ(source_named(g, "New App"), nullptr);
  EXPECT_EQ(source_named(g, "Win"), nullptr);
  const std::vector<std::string> want{"Mic: the filter mystery_filter",
                                      "New App: an Application Audio Capture with no app picked",
                                      "Win: a window capture whose window isn't open"};
  // Notes follow the order of the entries in the document.
  EXPECT_EQ(g.notes, want);
}

// Each rounded-corners filter has its own radius, so the radii of an item show which filters
// reached it and in what order.
TEST(SceneCollection, ClonesCarryTheirFilters) {
  const auto g = read(R"({"sources":[
      {"id":"color_source","name":"C","filters":[{"id":"corvalith_rounded_corners","settings":{"radius":1}}]},
      {"id":"source-clone","name":"B","settings":{"clone":"C"},"filters":[{"id":"corvalith_rounded_corners","settings":{"radius":2}}]},
      {"id":"source-clone","name":"A","settings":{"clone":"B"},"filters":[{"id":"corvalith_rounded_corners","settings":{"radius":3}}]},
      {"id":"source-clone","name":"Bx","settings":{"clone":"C","filters":false},"filters":[{"id":"corvalith_rounded_corners","settings":{"radius":2}}]},
      {"id":"source-clone","name":"Ax","settings":{"clone":"Bx"},"filters":[{"id":"corvalith_rounded_corners","settings":{"radius":3}}]},
      {"id":"source-clone","name":"P","settings":{"clone":"Q"}},
      {"id":"source-clone","name":"Q","settings":{"clone":"P"}},
      {"id":"source-clone","name":"R","settings":{"clone":"P"}},
      {"id":"source-clone","name":"SC","settings":{"clone":"S"}},
      {"id":"scene","name":"S","settings":{"items":[{"name":"A","id":1},{"name":"Ax","id":2},{"name":"SC","id":3}]}}
    ]})");
  // std::get throws if an item carries any other kind of effect, which fails the test.
  auto radii = [](const GraphItem& item) {
    std::vector<float> r;
    for (const auto& e : item.filters) r.push_back(std::get<effects::RoundedCorners>(e).radius);
    return r;
  };
  const auto& items = g.scenes[0].items;
  ASSERT_EQ(items.size(), 3U);
  // C has 1, B shows C and adds 2, A shows B and adds 3.
  EXPECT_EQ(radii(items[0]), (std::vector<float>{1, 2, 3}));
  // Bx shows C with filters off, so C's 1 is missing, while Bx's own 2 still reaches Ax.
  EXPECT_EQ(radii(items[1]), (std::vector<float>{2, 3}));
  // SC shows S, the very scene it is in. An item holds just the scene's name, so reading doesn't
  // recurse.
  EXPECT_EQ(items[2].scene, "S");
  // P goes to Q and back to P, its own name, and Q likewise. R goes to P and then round between Q
  // and P without meeting R, so the step limit ends it.
  const std::vector<std::string> want{"P: Source Clone can't show itself", "Q: Source Clone can't show itself",
                                      "R: Source Clone goes round in a circle"};
  EXPECT_EQ(g.notes, want);
}

// The same sources are read twice. In the first document A has no uuid, so B's request fails and
// there is no loop; in the second it has one and the loop closes.
TEST(SceneCollection, SidechainsResolveAndLoopsBreak) {
  const auto g = read(R"({"sources":[
      {"id":"wasapi_input_capture","name":"A","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"B"}}]},
      {"id":"wasapi_input_capture","name":"B","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"a-UUID"}}]},
      {"id":"wasapi_input_capture","name":"Self","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Self"}}]},
      {"id":"wasapi_input_capture","name":"Lost","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Pic"}}]},
      {"id":"image_source","name":"Pic"}
    ]})"
                      R"()");
  // "a-UUID" only matches once A carries that uuid; without it, B's request is not found.
  EXPECT_NE(std::find(g.notes.begin(), g.notes.end(), "B: sidechain source \"a-UUID\" not found"), g.notes.end());

  // The uuid is written A-uuid and asked for as a-UUID, so the match has to ignore letter case.
  const auto loop = read(R"({"sources":[
      {"id":"wasapi_input_capture","name":"A","uuid":"A-uuid","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"B"}}]},
      {"id":"wasapi_input_capture","name":"B","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"a-UUID"}}]},
      {"id":"wasapi_input_capture","name":"Self","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Self"}}]},
      {"id":"wasapi_input_capture","name":"Lost","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"Pic"}}]},
      {"id":"image_source","name":"Pic"}
    ]})");
  // Self and Lost come before the loop, because every request is resolved before loops are looked
  // for. Pic exists but has no sound, so it counts as not found.
  const std::vector<std::string> want{"Self: sidechain compressor can't duck itself",
                                      "Lost: sidechain source \"Pic\" not found",
                                      "B: sidechain loop with \"A\" was broken"};
  EXPECT_EQ(loop.notes, want);
  // The pair names the source that ducks first and its key second. Self is listed as a loop with
  // itself.
  const std::vector<SidechainLoop> broken{{"Self", "Self"}, {"B", "A"}};
  EXPECT_EQ(loop.broken_sidechains, broken);
  const auto* b = source_named(loop, "B");
  ASSERT_EQ(b->audio_effects.size(), 1U);
  EXPECT_EQ(std::get<audio_effect::KeyedCompressor>(b->audio_effects[0]).key, 0U);  // stays, no longer ducks
  const auto* a = source_named(loop, "A");
  // Cutting B's link is enough to open the loop, so A keeps its key.
  EXPECT_EQ(std::get<audio_effect::KeyedCompressor>(a->audio_effects[0]).key, b->id);
  // A compressor keyed by its own source is removed, unlike the one in the loop, which stays with
  // key 0.
  EXPECT_TRUE(source_named(loop, "Self")->audio_effects.empty());

  // Works on the document itself, without building a graph, and must report the same pair as the
  // reader does.
  EXPECT_EQ(find_sidechain_cycles(doc(R"({"sources":[
      {"id":"wasapi_input_capture","name":"A","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"B"}}]},
      {"id":"wasapi_input_capture","name":"B","filters":[{"id":"compressor_filter","settings":{"sidechain_source":"A"}}]}]})")),
            (std::vector<SidechainLoop>{{"B", "A"}}));
}

// Filters that need a picture of their own add companion sources. These are made while the filters
// are read, before the source that carries them, so they come first in the graph and take the
// lower ids.
TEST(SceneCollection, MasksAndBackgroundRemovalAddCompanions) {
  const auto g = read(R"({"sources":[
      {"id":"color_source","name":"C","filters":[
        {"id":"mask_filter_v2","name":"M1","settings":{"image_path":"/m.png","color":16777215}},
        {"id":"mask_filter","name":"M2","settings":{"image_path":"/n.png","opacity":50,"color":128}},
        {"id":"mask_filter","settings":{"image_path":""}},
        {"id":"corvalith_remove_background","settings":{"mode":1.0,"blur":1,"soft":80}}]}]})");
  ASSERT_EQ(g.sources.size(), 4U);
  // A companion is named after its source and filter; the background removal has no name, so its
  // kind is used.
  EXPECT_EQ(g.sources[0].name, "C: M1");
  EXPECT_EQ(g.sources[0].id, 1U);
  EXPECT_EQ(g.sources[1].id, 2U);
  EXPECT_EQ(g.sources[2].name, "C: corvalith_remove_background");
  EXPECT_EQ(g.sources[3].name, "C");
  // Three companions came first. The mask with an empty path takes no id and leaves a note.
  EXPECT_EQ(g.sources[3].id, 4U);
  EXPECT_EQ(g.notes, std::vector<std::string>{"C: the filter mask_filter (no picture chosen)"});
}

// Calls the content reader directly with a 1280 by 720 canvas and goes through the limits and
// fallbacks of many kinds, then through file lists built from a real folder.
TEST(SourceContent, KindsAndFileLists) {
  const GraphReadServices none;
  auto read_kind = [&](std::string_view kind, std::string_view settings) {
    return read_source_content(kind, doc(settings), 1280, 720, {}, none);
  };
  // For an unknown kind the error is the kind itself, which becomes the text of the note in a
  // scene collection.
  EXPECT_EQ(read_kind("nope", "{}").error(), "nope");
  EXPECT_EQ(read_kind("", "{}").error(), "");
  EXPECT_EQ(std::get<spec::MicrophoneAudio>(read_kind("wasapi_input_capture", R"({"device_id":"{0.0}"})")->content)
                .device_id,
            "default");
  // The escape #3A is a colon, and the .EXE ending is dropped in any letter case.
  EXPECT_EQ(std::get<spec::AppAudio>(read_kind("wasapi_process_output_capture", R"({"window":"t:c:Game#3Ax.EXE"})")
                                         ->content)
                .app_name,
            "Game:x");
  // Nothing is left once the ending is dropped. The scene reader looks for the last words of this
  // message, so the wording matters beyond this test.
  EXPECT_EQ(read_kind("wasapi_process_output_capture", R"({"window":"t:c:.exe"})").error(),
            "an Application Audio Capture with no app picked");
  EXPECT_EQ(read_kind("game_capture", R"({"capture_mode":"any"})").error(),
            "Game Capture of any full-screen game (use Display Capture)");
  const auto win = read_kind("window_capture", R"({"window":77,"owner_name":"o","window_name":"w"})");
  EXPECT_EQ(std::get<spec::WindowCapture>(win->content).window, 77U);
  const auto cam = std::get<spec::Camera>(read_kind("dshow_input", R"({"resolution":"1920x1080","fps":500})")->content);
  EXPECT_EQ(cam.resolution, std::make_pair(1920, 1080));
  // A rate of 500 isn't taken over, and fps stays unset.
  EXPECT_FALSE(cam.fps);
  // The separator must be a small x.
  EXPECT_FALSE(std::get<spec::Camera>(read_kind("dshow_input", R"({"resolution":"1920X1080"})")->content).resolution);
  const auto web = read_kind("browser_source", R"({"width":0,"height":1920.0})");
  // A width of 0 and a height written as 1920.0 are both turned down, leaving the fallback of 800
  // by 600.
  EXPECT_EQ(std::get<spec::ExternalPicture>(web->content).width, 800U);
  EXPECT_EQ(std::get<spec::ExternalPicture>(web->content).height, 600U);
  EXPECT_FALSE(web->has_sound);
  EXPECT_TRUE(read_kind("ffmpeg_source", R"({"is_local_file":false})")->has_sound);
  EXPECT_EQ(std::get<spec::MediaFile>(read_kind("ffmpeg_source", R"({"speed_percent":0})")->content).options.speed_percent, 1U);
  EXPECT_EQ(std::get<spec::Color>(read_kind("color_source_v2", R"({"width":0})")->content).width, 1280U);
  // Minutes stop at 1440 and seconds at 59, so 2000 and 75 give 86459 seconds.
  EXPECT_EQ(std::get<spec::Countdown>(read_kind("corvalith_countdown", R"({"minutes":2000,"seconds":75})")->content).target,
            1440 * 60 + 59);
  // Spaces around the address are trimmed and its letter case is kept, although the scheme is in
  // capitals.
  EXPECT_EQ(std::get<spec::WebText>(read_kind("corvalith_web_text", R"({"url":"  HTTPS://X.Y/A","every":1})")->content).url,
            "HTTPS://X.Y/A");
  EXPECT_EQ(read_kind("corvalith_web_text", R"({"url":"x.y"})").error(), "a web text source needs an http or https address");
  const auto vis = std::get<spec::Visualizer>(read_kind("corvalith_visualizer", R"({"source":"  ","bars":3,"height":5000})")->content);
  EXPECT_FALSE(vis.source);
  // 3 bars are raised to 8, and the height of 5000 below is lowered to 2160.
  EXPECT_EQ(vis.bars, 8U);
  EXPECT_EQ(vis.height, 2160U);
  EXPECT_EQ(read_kind("corvalith_inputs", R"({"layout":"custom"})").error(), "the layout names no keys");
  EXPECT_EQ(std::get<spec::InputOverlay>(read_kind("corvalith_inputs", R"({"layout":"arrows"})")->content).layout.size(), 2U);

  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sub");
  for (auto name : {"b.PNG", "a.jpg", "notes.txt"}) std::ofstream(dir / name) << "x";
  const auto list = doc(R"([{"value":")" + dir.string() + R"("},{"value":"/none.png","hidden":true},{"value":"/missing.bmp"}])");
  const auto paths = expand_file_list(list, kPictureExtensions);
  // The folder gives its two pictures in name order, without notes.txt. The hidden entry is left
  // out, and the missing file is kept although it doesn't exist.
  ASSERT_EQ(paths.size(), 3U);
  EXPECT_EQ(paths[0].filename(), "a.jpg");
  EXPECT_EQ(paths[1].filename(), "b.PNG");
  EXPECT_EQ(paths[2], "/missing.bmp");
  const auto slides = read_kind("slideshow", R"({"files":[{"value":")" + dir.string() +
                                                 R"("}],"slide_time":2500.0,"transition":"cut","transition_speed":300})");
  // 2500.0 isn't written as a whole number, so the fallback of 8000 is used. A cut takes no time,
  // whatever transition_speed says.
  EXPECT_EQ(std::get<spec::Slideshow>(slides->content).slide_ms, 8000U);
  EXPECT_EQ(std::get<spec::Slideshow>(slides->content).transition_ms, 0U);
  // The folder sub exists but is empty.
  EXPECT_EQ(read_kind("vlc_source", R"({"playlist":[{"value":")" + (dir / "sub").string() + R"("}]})").error(),
            "a playlist with no files");
  std::filesystem::remove_all(dir);
}

TEST(SceneCollection, OutsideDocumentsAreRefusedClearly) {
  EXPECT_EQ(parse_scene_document("[1]").error(), "the scene collection isn't a JSON object");
  EXPECT_TRUE(parse_scene_document("{").error().starts_with("the scene collection isn't readable JSON: "));
  // 200 open brackets go past the nesting limit before the missing closing ones are noticed, so
  // the error is about depth.
  std::string deep(200, '[');
  EXPECT_NE(parse_scene_document("{\"a\":" + deep).error().find("recursion limit exceeded"), std::string::npos);
  // Only the start is compared, because the reason in brackets comes from the file reader.
  EXPECT_TRUE(read_scene_document_file("/no/such/file.json").error().starts_with("the scene collection /no/such/file.json can't be read ("));
}

}  // namespace
}  // namespace corvalith::ziroraraz
