/*
 * Pins down the name tables, the uuid and scene list derived from names, the request errors with
 * their codes and comments, and the random bytes helper. Expected values are mostly written as
 * literals, so a reordered table, a reworded comment or another digest layout fails here even
 * where the build still passes.
 */
#include "engine/obsws/obsws_names.hpp"

#include <set>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/obsws/obsws_random.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::engine {
namespace {

// The static_asserts fix only the lengths; this test adds the names at both ends of each table. A
// name standing twice in the request table would leave the set with fewer than 91 entries.
TEST(ObswsNames, TablesHaveTheirLengthEndsAndNoRepeats) {
  const auto hotkeys = hotkey_names_to_json();
  ASSERT_EQ(hotkeys.size(), 30u);
  EXPECT_EQ(hotkeys.front(), "go_live");
  EXPECT_EQ(hotkeys[1], "end_stream");
  EXPECT_EQ(hotkeys.back(), "redo");
  const auto requests = request_names_to_json();
  ASSERT_EQ(requests.size(), 91u);
  // Comparing five picked entries as one JSON text checks their order and spelling in a single
  // assertion.
  EXPECT_EQ(json::value_to_text(json::Value{requests[0], requests[1], requests[2], requests[89], requests[90]}),
            R"(["GetVersion","GetStats","GetHotkeyList","GetSourceScreenshot","SaveSourceScreenshot"])");
  std::set<std::string> distinct(requests.begin(), requests.end());
  EXPECT_EQ(distinct.size(), 91u);
}

TEST(ObswsNames, SceneUuidIsTheNamesDigestInUuidShape) {
  // SHA-256("abc") = ba7816bf 8f01cfea 414140de ...
  EXPECT_EQ(uuid_from_name("abc"), "ba7816bf-8f01-4fea-a141-40de5dae2223");
  // Nothing but the name enters the digest, so two calls agree, and its bytes are hashed as they
  // are, so a change of case gives another uuid.
  EXPECT_EQ(uuid_from_name("Scene"), uuid_from_name("Scene"));
  EXPECT_NE(uuid_from_name("Scene"), uuid_from_name("scene"));
}

TEST(ObswsNames, SceneListRunsFromTheLastScene) {
  const std::vector<std::string> names{"A", "B", "C"};
  const auto entries = scene_list_entries(names);
  ASSERT_EQ(entries.size(), 3u);
  // Comparing the text, not the value, also fixes the order of the keys in an entry.
  EXPECT_EQ(json::value_to_text(entries[0]),
            R"({"sceneIndex":2,"sceneName":"C","sceneUuid":")" + uuid_from_name("C") + R"("})");
  // The last entry of the reply is the first scene, so its index is 0 although it stands at
  // position 2.
  EXPECT_EQ(entries[2]["sceneIndex"], 0);
  EXPECT_EQ(entries[2]["sceneName"], "A");
  EXPECT_TRUE(scene_list_entries({}).empty());
}

// Compares code and comment together, since one code covers several failures: 702 stands both for
// an unreadable transform and for a scene that already exists, and only the comment tells them
// apart.
TEST(ObswsRequestErrors, FixedCodesAndComments) {
  struct Case {
    ObswsRequestError got;
    std::uint16_t code;
    std::string_view comment;
  };
  const Case cases[] = {
      {obsws_transition_name_missing(), 300, "Your request needs `transitionName`."},
      {obsws_field_type_error(ObswsField::SearchOffset), 401, "`searchOffset` must be a number."},
      {obsws_field_type_error(ObswsField::InputAudioSyncOffset), 401,
       "`inputAudioSyncOffset` must be an integer (milliseconds)."},
      {obsws_field_type_error(ObswsField::MediaCursor), 401, "`mediaCursor` must be an integer."},
      {obsws_field_type_error(ObswsField::SceneItemIndex), 401, "`sceneItemIndex` must be a non-negative integer."},
      {obsws_field_type_error(ObswsField::FilterIndex), 401, "`filterIndex` must be a non-negative integer."},
      {obsws_not_found(ObswsMissing::Input), 600, "No input was found by that name."},
      {obsws_not_found(ObswsMissing::SceneItemsByName), 600,
       "No scene items were found in the specified scene by that name."},
      {obsws_not_found(ObswsMissing::SceneItemById), 600, "No scene item was found by that id."},
      {obsws_not_found(ObswsMissing::Filter), 600, "No filter was found by that name."},
      {obsws_transform_error(ObswsTransformRead::TheItems), 702, "Could not read the item's transform."},
      {obsws_transform_error(ObswsTransformRead::Item), 702, "Could not read item transform."},
      {obsws_transform_error(ObswsTransformRead::CurrentItem), 702, "Could not read current item transform."},
      {obsws_scene_exists(), 702, "A scene with that name already exists."},
  };
  // The comment is streamed into the assertion so that a failure names its case.
  for (const auto& c : cases) EXPECT_EQ(c.got, (ObswsRequestError{c.code, std::string(c.comment)})) << c.comment;

  // These helpers wrap a value that may be missing. A present one comes through unchanged, as
  // "Fade" does; an absent one becomes the error with the matching code, 401 for a field's type
  // and 600 for something not found.
  EXPECT_EQ(obsws_missing_transition_name<std::string>("Fade"), "Fade");
  EXPECT_EQ(obsws_field_type<std::int64_t>(std::nullopt, ObswsField::MediaCursor).error().code, 401);
  EXPECT_EQ(obsws_item_or_not_found<int>(std::nullopt, ObswsMissing::Filter).error().code, 600);
  std::expected<int, std::string> bad = std::unexpected("missing field `x`");
  // The reader's own words, "missing field `x`", are not passed on; the fixed comment takes their
  // place.
  EXPECT_EQ(obsws_transform_unreadable(bad, ObswsTransformRead::Item).error().comment, "Could not read item transform.");
}

}  // namespace
}  // namespace corvalith::engine

namespace corvalith::engine {
namespace {

// Random output can't be compared with an expected value, so two draws are compared with each
// other: a helper that returned a constant or unfilled zero buffer would fail. Drawing can itself
// fail, so both results are checked before they are dereferenced.
TEST(ObswsRandom, ThirtyTwoFreshBytes) {
  auto a = obsws_random_bytes();
  auto b = obsws_random_bytes();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace corvalith::engine
