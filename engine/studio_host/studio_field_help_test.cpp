#include "engine/studio_host/studio_field_help.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

namespace cmd = studio::command;

// "" when the command passes, else its help text.
std::string help(const studio::StudioCommand& c) {
  auto checked = studio_field_help(c);
  if (checked) return "";
  return to_text(checked.error());
}

TEST(StudioFieldHelp, EachRuleTellsTheFieldAndWhatIsAllowed) {
  const std::string name = "name: 1 to 100 letters on one line.";
  const std::string hundred_letters(100, 'a');
  std::string hundred_wide;
  for (int i = 0; i < 100; ++i) hundred_wide += "\xc3\xa9";  // 200 bytes, 100 letters
  const float nan = std::numeric_limits<float>::quiet_NaN();
  cmd::SetSourceAudio vertical_ok{"Mic", {}};
  vertical_ok.patch.picture = studio::PictureChoice::Vertical;
  vertical_ok.patch.volume_db = -6;
  vertical_ok.patch.muted = false;
  cmd::SetSourceAudio vertical_monitor = vertical_ok;
  vertical_monitor.patch.monitor = "only_me";
  cmd::SetSourceAudio linked_main{"Mic", {}};
  linked_main.patch.vertical_linked = true;
  json::Value eleven = json::Value::array();
  for (int i = 0; i < 11; ++i) eleven.push_back(json::Value{{"kind", "Fade_transition"}});

  // {"k":"xx…"}: its compact text `bytes` long.
  const auto settings_of = [](std::size_t bytes) { return json::Value{{"k", std::string(bytes - 8, 'x')}}; };
  const json::Value clip{{"filters", json::Value::array({json::Value{{"name", "Warm"}}})}, {"from", "Cam"}};

  struct Case {
    const char* what;
    studio::StudioCommand command;
    std::string help;
  };
  const Case cases[] = {
      {"100 letters", cmd::AddScene{hundred_letters}, ""},
      {"100 letters of two bytes", cmd::AddScene{hundred_wide}, ""},
      {"101 letters", cmd::AddScene{hundred_letters + "a"}, name},
      {"empty", cmd::RemoveScene{""}, name},
      {"leading space", cmd::SwitchScene{" Live"}, name},
      {"trailing tab", cmd::SwitchScene{"Live\t"}, name},
      {"line break", cmd::SwitchScene{"Li\nve"}, name},
      {"C1 control", cmd::SwitchScene{"Li\xc2\x85ve"}, name},
      {"second name", cmd::DuplicateScene{"Live", ""}, name},
      {"no top layer", cmd::SetTopLayer{std::nullopt}, ""},
      {"narrow box", cmd::SetItemBox{"Live", 1, 0, 0, 0.5F, 10}, "w, h: at least 1 pixel."},
      {"box not a number", cmd::SetItemBox{"Live", 1, nan, 0, 10, 10}, "x, y, w, h: numbers from -100000 to 100000."},
      {"crop at the edge", cmd::SetItemCrop{"Live", 1, 100000, 0, 0, 0}, ""},
      {"crop past it", cmd::SetItemCrop{"Live", 1, 0, 0, 100001, 0}, "crop: left, top, right, bottom, 0 to 100000 pixels."},
      {"20 s transition", cmd::StudioModeTransition{studio::SceneTransitionSpec{"fade_transition", 20000}}, ""},
      {"longer", cmd::StudioModeTransition{studio::SceneTransitionSpec{"fade_transition", 20001}},
       "ms: a transition lasts 0 to 20000 ms."},
      {"capital kind", cmd::TransitionKindSettings{"Fade_transition"}, "kind: one of the Studio's transitions."},
      {"eleven quick transitions", cmd::SetQuickTransitions{eleven}, "list: up to 10 quick transitions."},
      {"a box twice", cmd::SetItemBoxes{"Live", {{7, 0, 0, 10, 10}, {7, 0, 0, 0, 0}}}, "items: item 7 twice."},
      {"no boxes", cmd::SetItemBoxes{"Live", {}}, "items: 1 to 500 boxes."},
      {"relink to nothing", cmd::RelinkFile{"/a.png", "", {"Logo", std::nullopt, "image_source", "file"}}, ""},
      {"relink to a relative path", cmd::RelinkFile{"/a.png", "b.png", {"Logo", std::nullopt, "image_source", "file"}},
       "to: a whole path to a file, or empty to clear it."},
      {"relink a kind's own transition file", cmd::RelinkFile{"/a.mp4", "/b.mp4", {"", std::nullopt, "obs_stinger_transition", "path"}},
       ""},
      {"relink without a key", cmd::RelinkFile{"/a.png", "/b.png", {"Logo", std::nullopt, "image_source", ""}},
       "key, path: the missing file as listed."},
      {"relink a filter of a badly named source", cmd::RelinkFile{"/a.png", "/b.png", {"Mask", " Cam", "mask_filter", "image_path"}},
       "name: 1 to 100 letters on one line."},
      {"vertical volume and mute", vertical_ok, ""},
      {"vertical monitor", vertical_monitor,
       "canvas \"vertical\": only volume_db, muted and vertical_linked can differ from the main mix."},
      {"linked off the vertical canvas", linked_main, "vertical_linked: only with canvas \"vertical\"."},
      {"65 level names", cmd::SampleLevels{std::vector<std::string>(65, "Mic")}, "names: up to 64 sources at once."},
      {"T-bar past the end", cmd::SetTBar{1.01F}, "at: 0 to 1."},
      {"T-bar not a number", cmd::SetTBar{nan}, "at: 0 to 1."},
      {"privacy as a list", cmd::SetPrivacy{json::Value::array()}, "privacy: { hide_notifications, hide_apps }."},
      {"a scene alone", cmd::SelectItems{std::string("Live"), std::nullopt, {}, false, false},
       "scene, id: both, or neither to pick nothing (a scene alone only with frames)."},
      {"a scene alone with frames", cmd::SelectItems{std::string("Live"), std::nullopt, {}, true, false}, ""},
      {"deinterlace", cmd::SetDeinterlace{"Cam", "bob"},
       "mode: one of off, discard, retro, blend, blend_2x, linear, linear_2x, yadif, yadif_2x."},
      {"paste onto itself", cmd::PasteFilters{{"Cam", std::nullopt}, "Cam"}, "from: another source than the one pasted onto."},
      {"paste from its own item", cmd::PasteFilters{{"Cam", std::nullopt}, "", "Live", 1}, ""},
      {"paste from an item of no scene", cmd::PasteFilters{{"Cam", std::nullopt}, "", "", 1}, name},
      {"copy an item's filters", cmd::CopyFilters{"", std::nullopt, "Live", 1}, ""},
      {"paste onto an item of another source", cmd::PasteFiltersFromClipboard{{"Live", 1}, clip, " Cam"}, name},
      {"settings at the limit", cmd::UpdateSourceSettings{"Cam", settings_of(262'144)}, ""},
      {"settings past it", cmd::UpdateSourceSettings{"Cam", settings_of(262'145)}, "settings: up to 256 KB."},
      {"kind with a space", cmd::AddNewSource{"Live", "color source", "Red", nullptr}, "kind: an OBS source or filter id, like color_source."},
      {"undo", cmd::Undo{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(help(c.command), c.help) << c.what;
}

}  // namespace
}  // namespace corvalith::engine
