/*
 * Checks the library requests at two levels: the plain reading of a listing by
 * `library_listing_names`, and whole requests sent with `ask` to a Studio that has a library
 * folder. Within a test the requests build on each other, so a collection made early is the one a
 * later switch looks for. The last test samples the state before and after such a change, turns
 * the difference into events, and then takes the folder away to see that a failed listing makes
 * none.
 */
#include "server/obsws/obsws_library_requests.hpp"

#include <gtest/gtest.h>

#include "server/obsws/obsws_event_task.hpp"
#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;

TEST(LibraryListingNames, TheCurrentIdNamesItsEntryAndNamelessEntriesAreLeftOut) {
  struct Case {
    std::string listing, current;
    std::vector<std::string> names;
  };
  // In turn: a plain match; a current id with no entry, which answers the id itself; a current
  // entry without a name, which also answers its id while that entry and the stray 5 are left out
  // of the names; an id listed twice, where the later entry's name wins; and wrong types, which
  // give an empty name and no names.
  const Case cases[] = {
      {R"({"current":"b","list":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})", "B", {"A", "B"}},
      {R"({"current":"gone","list":[{"id":"a","name":"A"}]})", "gone", {"A"}},
      {R"({"current":"a","list":[{"id":"a"},{"id":"b","name":"B"},5]})", "a", {"B"}},
      {R"({"current":"a","list":[{"id":"a","name":"First"},{"id":"a","name":"Second"}]})", "Second", {"First", "Second"}},
      {R"({"current":3,"list":{}})", "", {}},
  };
  for (const auto& c : cases) {
    const auto [current, names] = library_listing_names(parse(c.listing));
    EXPECT_EQ(current, c.current) << c.listing;
    EXPECT_EQ(names, c.names) << c.listing;
  }
}

// The Studio's library on the engine's own data folder, as the desktop keeps it.
class ObswsLibraryRequests : public testing::ObswsRequestTest {
 protected:
  void SetUp() override {
    ObswsRequestTest::SetUp();
    // Set after the base set-up, since it uses both `studio_` and `engine_`. Without a folder the
    // library can't be listed and these requests would have nothing to work on.
    studio_->library_folder = engine_->store().data_folder();
  }
};

TEST_F(ObswsLibraryRequests, CollectionsAreListedMadeAndSwitchedByNameOrId) {
  const auto first = ask("GetSceneCollectionList")["data"];
  // The second `ask` runs only when the check fails, to print the whole reply in place of the
  // missing data.
  ASSERT_TRUE(first.is_object()) << ask("GetSceneCollectionList");
  ASSERT_EQ(first["sceneCollections"].size(), 1u) << first;
  const std::string original = first["currentSceneCollectionName"].get<std::string>();
  // Creation trims the outer spaces: the list below holds "Second".
  EXPECT_EQ(ask("CreateSceneCollection", R"({"sceneCollectionName":"  Second  "})"), parse(R"({"code":100})"));
  const auto both = ask("GetSceneCollectionList")["data"];
  EXPECT_EQ(both["sceneCollections"], parse(R"([")" + original + R"(","Second"])"));
  EXPECT_EQ(both["currentSceneCollectionName"], original) << "a new collection isn't made current";

  struct Case {
    std::string type, data, want;
  };
  // Run in order on the same library. A switch doesn't trim as creation does, so " Second" finds
  // nothing while the exact name works. A null field counts as missing (300), a number as a wrong
  // type (401).
  const Case cases[] = {
      {"SetCurrentSceneCollection", R"({"sceneCollectionName":" Second"})",
       R"({"code":600,"comment":"No entry was found by that name."})"},
      {"SetCurrentSceneCollection", R"({"sceneCollectionName":"Second"})", R"({"code":100})"},
      {"SetCurrentProfile", R"({"profileName":5})", R"({"code":401,"comment":"`profileName` must be a string."})"},
      {"SetCurrentProfile", R"({"profileName":null})",
       R"({"code":300,"comment":"Your request is missing the `profileName` field."})"},
      {"CreateSceneCollection", "{}",
       R"({"code":300,"comment":"Your request is missing the `sceneCollectionName` field."})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
  // The one switch that succeeded still holds; the failed requests after it changed nothing.
  EXPECT_EQ(ask("GetSceneCollectionList")["data"]["currentSceneCollectionName"], "Second");
  // The library id of the first collection reaches it too.
  EXPECT_EQ(ask("SetCurrentSceneCollection", R"({"sceneCollectionName":"untitled"})"), parse(R"({"code":100})"));
  EXPECT_EQ(ask("GetSceneCollectionList")["data"]["currentSceneCollectionName"], original);
  const auto profiles = ask("GetProfileList")["data"];
  EXPECT_EQ(profiles["profiles"].size(), 1u);
  // Choosing the profile that is already current succeeds too.
  EXPECT_EQ(ask("SetCurrentProfile", R"({"profileName":")" + profiles["currentProfileName"].get<std::string>() + "\"}"),
            parse(R"({"code":100})"));
}

// The event task's samples carry the library's names, so a collection made or
// switched by anyone becomes an event; a library that can't be listed leaves
// the names empty, which no event reads as a change.
TEST_F(ObswsLibraryRequests, TheEventSampleCarriesTheLibrarysNames) {
  const auto first = run(obsws_sample_state(engine_));
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->collections.size(), 1u);
  EXPECT_EQ(first->current_collection, first->collections[0]);
  EXPECT_EQ(first->profiles.size(), 1u);
  EXPECT_EQ(first->current_profile, first->profiles[0]);

  ASSERT_EQ(ask("CreateSceneCollection", R"({"sceneCollectionName":"Second"})"), parse(R"({"code":100})"));
  ASSERT_EQ(ask("SetCurrentSceneCollection", R"({"sceneCollectionName":"Second"})"), parse(R"({"code":100})"));
  const auto second = run(obsws_sample_state(engine_));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->collections, (std::vector<std::string>{first->collections[0], "Second"}));
  EXPECT_EQ(second->current_collection, "Second");
  const auto events = obsws_event_from_engine(*first, *second);
  // The list event comes before the switch, so a client learns of "Second" before it is told that
  // it is current.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].text.find(R"("eventType":"SceneCollectionListChanged")"), std::string::npos) << events[0].text;
  EXPECT_NE(events[1].text.find(R"("eventType":"CurrentSceneCollectionChanged")"), std::string::npos) << events[1].text;

  // The sample itself still succeeds without a folder. Compared with `second`, which had two
  // collections, it gives no event.
  studio_->library_folder.reset();
  const auto unlisted = run(obsws_sample_state(engine_));
  ASSERT_TRUE(unlisted.has_value());
  EXPECT_EQ(unlisted->current_collection, "");
  EXPECT_TRUE(unlisted->collections.empty());
  EXPECT_TRUE(obsws_event_from_engine(*second, *unlisted).empty());
}

}  // namespace
}  // namespace corvalith::server
