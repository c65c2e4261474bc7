/*
 * Pins the stored form of ObsTheme and the choice between a stored and a fresh record. The tests
 * compare whole JSON texts and exact error messages, so a changed field order, default or message
 * shows up here. Reading is tried in both the object and the array form, with members missing,
 * unknown, doubled or of the wrong type.
 */
#include "core/design/obs_theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

// The ten members a stored record must hold.
constexpr std::string_view kRequired =
    R"("design_id":"d1","design_name":"Neon","at":-5,"screens":[],"made_scenes":[],"made_inputs":[],)"
    R"("added_items":[],"hidden":[],"roles_before":{},"roles_set":{})";

// Pastes the extra text straight behind the last required member, so it must be empty or start
// with a comma.
std::string with(std::string_view more) { return "{" + std::string(kRequired) + std::string(more) + "}"; }

// Gives "read" when the text parses, so a case that should have been refused shows up as a plain
// mismatch and error() is never called on a good result.
std::string refusal(std::string_view text) {
  auto theme = json::from_text<ObsTheme>(text);
  return theme ? "read" : json::to_text(theme.error());
}

// Empty optionals are written as null and not left out, and members come in the order of the field
// list. The time is larger than 32 bits can hold, so it also shows that "at" keeps its full width.
TEST(ObsTheme, ARecordWithoutOptionsIsWrittenWithNullsAndReadsBackEqual) {
  const ObsTheme plain{.design_id = "d1", .design_name = "Neon", .at = 1700000000000};
  const std::string text = json::to_text(plain);
  EXPECT_EQ(text,
            R"({"design_id":"d1","design_name":"Neon","at":1700000000000,"screens":[],"made_scenes":[],)"
            R"("made_inputs":[],"added_items":[],"hidden":[],)"
            R"("roles_before":{"starting":null,"live":null,"brb":null,"ending":null},)"
            R"("roles_set":{"starting":null,"live":null,"brb":null,"ending":null},"alert_changed":false,)"
            R"("alert_before":null,"scene_before":null,"mic_items":[],"plan":null})");
  EXPECT_EQ(json::from_text<ObsTheme>(text).value(), plain);
}

// The quote and the backslash in the names need escaping on the way out and back. The hidden list
// holds the same scene twice and a negative item id, since the reader neither merges entries nor
// limits the id's range.
TEST(ObsTheme, AFilledRecordRoundTrips) {
  ObsTheme filled{.design_id = "d\"1",
                  .design_name = "Neon\\Night",
                  .at = 42,
                  .screens = {{"start", "Starting", "Neon Starting", "ov1", ScreenRole::Starting},
                              {"extra", "Extra", "Neon Extra", "ov2", std::nullopt}},
                  .made_scenes = {"Neon Starting"},
                  .made_inputs = {"Neon Starting overlay"},
                  .added_items = {{"Game", "Neon overlay"}},
                  .hidden = {{"Game", 7}, {"Game", -1}},
                  .roles_before = {.starting = "Old start"},
                  .roles_set = {.starting = "Neon Starting", .brb = "Neon Break"},
                  .alert_changed = true,
                  .alert_before = "classic",
                  .scene_before = "Game",
                  .mic_items = {{"Neon Break", "Mic"}},
                  .plan = ThemePlan{.prefix = "Neon", .screens = {{.key = "start", .place = place::New{}}}}};
  const std::string text = json::to_text(filled);
  // Looks for fragments instead of the whole text, so the form of the plan isn't fixed here. A
  // screen without a role still writes "role":null.
  EXPECT_NE(text.find(R"("screens":[{"key":"start","name":"Starting","scene":"Neon Starting","overlay_id":"ov1",)"
                      R"("role":"starting"},{"key":"extra","name":"Extra","scene":"Neon Extra","overlay_id":"ov2",)"
                      R"("role":null}])"),
            std::string::npos)
      << text;
  // A pair becomes an array of two values, as in ["Game",7], with no member names.
  EXPECT_NE(text.find(R"("added_items":[["Game","Neon overlay"]],"hidden":[["Game",7],["Game",-1]])"),
            std::string::npos)
      << text;
  EXPECT_EQ(json::from_text<ObsTheme>(text).value(), filled);
}

// Unknown members are skipped whatever they hold: here an object with a nested array, an empty
// array and a null. The five members marked kDefault are missing from the text and take their
// defaults.
TEST(ObsTheme, StoredRecordsReadWithDefaultsAndSkipUnknownMembers) {
  auto theme = json::from_text<ObsTheme>(with(R"(,"later":{"a":[1,null]},"more":[],"none":null)"));
  ASSERT_TRUE(theme) << json::to_text(theme.error());
  EXPECT_EQ(theme->at, -5);
  EXPECT_FALSE(theme->alert_changed);
  EXPECT_TRUE(theme->mic_items.empty());
  EXPECT_FALSE(theme->plan);
  // An empty object is enough for RoleScenes, because its optional members may be left out in the
  // object form.
  EXPECT_EQ(theme->roles_set, RoleScenes{});
  // The array form: the ten required values, the rest defaulted.
  auto short_form = json::from_text<ObsTheme>(R"(["d1","Neon",1,[],[],[],[],[],[null,null,null,null],{}])");
  ASSERT_TRUE(short_form) << json::to_text(short_form.error());
  EXPECT_EQ(short_form->design_name, "Neon");
  // In the array form a role without a scene needs an explicit null to hold its place; three
  // values are refused in the next test.
  auto roles = json::from_text<RoleScenes>(R"([null,"Live",null,null])");
  EXPECT_EQ(roles.value(), RoleScenes{.live = "Live"});
}

// One bad member refuses the entire record, so no half-filled theme comes back.
TEST(ObsTheme, BrokenRecordsAreRefusedWhole) {
  struct Case {
    std::string text;
    std::string_view want;
  };
  // Columns count from 1 and mostly mark the last character read. A missing field is noticed at
  // the closing brace: the first text is 140 characters long, hence column 140. In the doubled
  // "at" case, the opening brace and the required members take 155 characters, the comma is 156
  // and the second "at" ends at 160. The length message for ObsTheme names all 15 fields, although
  // an array of ten values is accepted.
  const Case cases[] = {
      {R"({"design_id":"d1","design_name":"N","at":1,"screens":[],"made_scenes":[],"made_inputs":[],)"
       R"("added_items":[],"roles_before":{},"roles_set":{}})",
       "missing field `hidden` at line 1 column 140"},
      {R"({"design_id":"d1","design_name":"N","at":1,"screens":[],"made_scenes":[],"made_inputs":[],)"
       R"("added_items":[],"hidden":[],"roles_before":{}})",
       "missing field `roles_set` at line 1 column 137"},
      {R"({"design_id":"d1","design_name":"N","at":1.5})",
       "invalid type: floating point `1.5`, expected i64 at line 1 column 44"},
      {with(R"(,"at":2)"), "duplicate field `at` at line 1 column 160"},
      {R"({"design_id":"d1","design_name":"N","at":1,"screens":[],"made_scenes":[],"made_inputs":[],)"
       R"("added_items":[],"hidden":[["Game",1,2]]})",
       "trailing characters at line 1 column 128"},
      {R"({"design_id":"d1","design_name":"N","at":1,"screens":[],"made_scenes":[],"made_inputs":[],)"
       R"("added_items":[],"hidden":[["Game","7"]]})",
       "invalid type: string \"7\", expected i64 at line 1 column 128"},
      {R"({"roles_before":["a","b","c"]})", "invalid length 3, expected struct RoleScenes with 4 elements at line 1 column 29"},
      {R"({"screens":[["k","n","s","o"]]})",
       "invalid length 4, expected struct AppliedScreen with 5 elements at line 1 column 29"},
      {R"(["d1","N",1,[],[],[],[],[],{}])", "invalid length 9, expected struct ObsTheme with 15 elements at line 1 column 30"},
      {with("") + " {}", "trailing characters at line 1 column 158"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.want) << c.text;
}

// With a stored record, neither the new id, name and time nor the new scene gets in: the result
// equals the old record, made_scenes included.
TEST(ObsTheme, APutStartsFromTheStoredRecordOrRemembersWhatWasThere) {
  const ObsTheme stored{.design_id = "old", .design_name = "Old", .at = 1, .made_scenes = {"Old scene"}};
  EXPECT_EQ(obs_theme_record_start(stored, "new", "New", 99, {}, "Game"), stored);

  // Without a stored record, the arguments fill a new one, and comparing whole structs also proves
  // that the other fields stay at their defaults.
  const ObsTheme fresh = obs_theme_record_start(std::nullopt, "new", "New", 99, {.live = "Game"}, "Game");
  EXPECT_EQ(fresh, (ObsTheme{.design_id = "new",
                             .design_name = "New",
                             .at = 99,
                             .roles_before = {.live = "Game"},
                             .scene_before = "Game"}));
}

}  // namespace
}  // namespace corvalith::core
