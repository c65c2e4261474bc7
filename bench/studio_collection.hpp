// The benchmarks' Studio collection: 50 scenes and 500 sources (450 colours and 50
// texts, ten to a scene) in the OBS format, as OBS writes them.
#pragma once

#include <string>

#include <fmt/core.h>

namespace bench {

// Builds the collection's JSON text by string formatting, once per process, and hands out a
// reference to it. Colour and text sources are written first, then the scenes are appended to the
// same array with items that point back to the sources by name. The scene and source counts drive
// every loop, so the text is the same on each run.
inline constexpr int kScenes = 50;
// Must stay a multiple of the scene count: the integer division 500 / 50 gives the ten items of
// each scene, and a remainder would leave sources unshown.
inline constexpr int kSources = 500;

// 450 colour sources and 50 texts, shown ten to a scene, the way OBS writes them.
inline std::string collection() {
  std::string sources;
  for (int i = 0; i < kSources; ++i) {
    // The last of each ten is a text: 9, 19 and so on up to 499.
    if (i % 10 == 9) {
      sources += fmt::format(R"({{"id":"text_ft2_source","versioned_id":"text_ft2_source_v2","name":"Text {}",)"
                             R"("settings":{{"text":"Line {}","font":{{"face":"DejaVu Sans","size":32,"style":"Book","flags":0}}}},)"
                             R"("enabled":true,"flags":0,"mixers":0,"muted":false,"volume":1.0,"sync":0,"filters":[],)"
                             R"("hotkeys":{{}},"private_settings":{{}}}},)",
                             i, i);
    } else {
      // Sizes cycle with the index: source 13 is 160 + 6 * 40 = 400 wide and 90 + 3 * 30 = 180
      // high. In the colour, the remainder is taken before the addition, so only the low 24 bits
      // vary.
      sources += fmt::format(R"({{"id":"color_source","versioned_id":"color_source_v3","name":"Colour {}",)"
                             R"("settings":{{"color":{},"width":{},"height":{}}},"enabled":true,"flags":0,"mixers":0,)"
                             R"("muted":false,"volume":1.0,"sync":0,"filters":[],"hotkeys":{{}},"private_settings":{{}}}},)",
                             i, 4278190080U + static_cast<unsigned>(i) * 2654435U % 16777216U, 160 + i % 7 * 40,
                             90 + i % 5 * 30);
    }
  }
  std::string order;
  for (int s = 0; s < kScenes; ++s) {
    std::string items;
    for (int k = 0; k < kSources / kScenes; ++k) {
      // Scenes take consecutive runs of sources, none shared: scene 3, item 9 is source 39.
      const int i = s * (kSources / kScenes) + k;
      // Repeats the rule that named the sources above; if the two differ, items point to names
      // that don't exist.
      const std::string name = i % 10 == 9 ? fmt::format("Text {}", i) : fmt::format("Colour {}", i);
      // Item ids start again at 1 in each scene. With ten items the positions end at 1530,873, so
      // neither remainder wraps.
      items += fmt::format(R"({}{{"name":"{}","id":{},"visible":true,"locked":false,"pos":{{"x":{}.0,"y":{}.0}},)"
                           R"("rot":0.0,"scale":{{"x":1.0,"y":1.0}},"align":5,"bounds_type":0,"bounds_align":0,)"
                           R"("bounds":{{"x":0.0,"y":0.0}},"crop_left":0,"crop_top":0,"crop_right":0,"crop_bottom":0,)"
                           R"("scale_filter":"disable","blend_method":"default","blend_type":"normal","private_settings":{{}}}})",
                           k ? "," : "", name, k + 1, k * 170 % 1700, k * 97 % 900);
    }
    // Each source above ends with a comma, so the scenes can follow directly; only the last scene
    // leaves its comma out to close the array.
    sources += fmt::format(R"({{"id":"scene","versioned_id":"scene","name":"Scene {}","settings":{{"id_counter":{},)"
                           R"("custom_size":false,"items":[{}]}},"enabled":true,"flags":0,"mixers":0,"muted":false,)"
                           R"("volume":1.0,"sync":0,"filters":[],"hotkeys":{{}},"private_settings":{{}}}}{})",
                           s, kSources / kScenes, items, s + 1 < kScenes ? "," : "");
    order += fmt::format(R"({}{{"name":"Scene {}"}})", s ? "," : "", s);
  }
  return fmt::format(R"({{"name":"bench","current_scene":"Scene 0","current_program_scene":"Scene 0",)"
                     R"("scene_order":[{}],"sources":[{}],"groups":[],"transitions":[],"current_transition":"Fade",)"
                     R"("transition_duration":300,"quick_transitions":[],"modules":{{}}}})",
                     order, sources);
}

// The text is built on the first call and kept until the program ends. A benchmark that shouldn't
// time the building has to call this beforehand.
inline const std::string& collection_text() {
  static const std::string text = collection();
  return text;
}

}  // namespace bench
