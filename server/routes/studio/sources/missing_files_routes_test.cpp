/*
 * Checks the whole-path rule by itself, then the search, list and relink routes through calls to
 * the server. Each test that needs a collection puts a small one on the stage, and the files to be
 * found are really written to the fixture's folder. The last tests cover who may call these routes
 * and what a search answers without a desktop Studio.
 */
#include "server/routes/studio/sources/missing_files_routes.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

TEST(WholePathTest, OnlyPathsNamingTheirRootAreWhole) {
  struct Case {
    std::string_view path;
    bool whole;
  };
  // Drive letters count in either case and with either slash. "\clips\a.mp4" and "C:a.mp4" are the
  // near misses: they look rooted but still depend on a current drive or folder.
  const Case cases[] = {{"/home/me/media", true}, {"C:\\clips", true},  {"c:/clips", true},
                        {"\\\\nas\\media", true}, {"media", false},     {"\\clips\\a.mp4", false},
                        {"C:a.mp4", false},       {"", false},          {"./media", false}};
  for (const auto& c : cases) EXPECT_EQ(is_whole_path(c.path), c.whole) << c.path;
}

// The Studio's answer goes back as it is; the folder is checked first.
class MissingFilesRouteTest : public testing::StateStudioRoutesTest {};

TEST_F(MissingFilesRouteTest, ASearchChecksTheFolderThenAnswersWhatTheStudioFound) {
  // Compares only the start of the message, because the one for "{}" goes on after its colon with
  // details that aren't pinned here.
  const auto refuse = [&](const std::string& body, const std::string& want) {
    const auto a = call("POST", "/studio/engine/missing-files/search", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_TRUE(message(a).starts_with(want)) << body << " -> " << a.text;
  };
  refuse(R"({"folder":"media"})", "folder: a whole folder path.");
  // A slash and 4096 letters make 4097 bytes, one over the limit. The path is otherwise whole, so
  // only its length can be the reason.
  refuse(R"({"folder":"/)" + std::string(4096, 'a') + "\"}", "folder: a whole folder path.");
  refuse("{}", "A field is missing or wrong: ");
  // No collection open: nothing is missing, and a folder that isn't there is no failure.
  const auto none = call("POST", "/studio/engine/missing-files/search", R"({"folder":"/no/such/folder"})");
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.text, R"({"found":{}})");
}

TEST_F(MissingFilesRouteTest, AMissingFileIsFoundByItsNameInLowerCase) {
  const auto folder = std::filesystem::path(dir_.path()) / "media";
  std::filesystem::create_directories(folder / "clips");
  // The file sits one folder down and in small letters, while the collection asks for Intro.MP4.
  // Finding it takes both a walk through the subfolders and a comparison that ignores case.
  std::ofstream(folder / "clips" / "intro.mp4") << "x";
  studio_->with_state([](studio::StudioState& s) {
    s.stage = studio::testing::stage_of(R"({"sources":[
        {"id":"image_source","name":"Pic","settings":{"file":"/old/Intro.MP4"}},
        {"id":"image_source","name":"Gone","settings":{"file":"/old/outro.png"}}]})");
  });
  const auto a = call("POST", "/studio/engine/missing-files/search", json::to_text(json::Value{{"folder", folder.string()}}));
  EXPECT_EQ(a.status, 200) << a.text;
  // The key is the old path exactly as stored, the value the place on disk. outro.png was found
  // nowhere and is simply absent.
  EXPECT_EQ(a.body, (json::Value{{"found", {{"/old/Intro.MP4", (folder / "clips" / "intro.mp4").string()}}}}));
}

// The list names each holder as the relink takes it back: a filter's entry carries its source as the parent.
TEST_F(MissingFilesRouteTest, TheListedFilesArePointedAtTheirNewPlacesOneAtATime) {
  const auto now = std::filesystem::path(dir_.path()) / "new";
  std::filesystem::create_directories(now);
  std::ofstream(now / "intro.png") << "x";
  std::ofstream(now / "mask.png") << "x";
  studio_->with_state([](studio::StudioState& s) {
    s.stage = studio::testing::stage_of(R"({"sources":[
        {"id":"image_source","name":"Pic","settings":{"file":"/old/intro.png"},
         "filters":[{"id":"mask_filter","name":"Mask","settings":{"image_path":"/old/mask.png"}}]}]})");
  });
  const auto listed = call("GET", "/studio/engine/missing-files");
  ASSERT_EQ(listed.status, 200) << listed.text;
  ASSERT_EQ(listed.body.size(), 2U);
  // The source's own file comes first and its filter's second. The size is asserted above so that
  // this index exists.
  EXPECT_EQ(listed.body[1], (json::Value{{"source", "Mask"}, {"parent", "Pic"}, {"kind", "mask_filter"},
                                         {"key", "image_path"}, {"label", "Image"}, {"path", "/old/mask.png"}}));

  // Sent back whole, label included, with only "to" added, as a page would do it.
  auto filter_entry = listed.body[1];
  filter_entry["to"] = (now / "mask.png").string();
  struct Case {
    std::string_view name;
    std::string body;
    unsigned status;
    std::string_view said;  // the refusal's message; empty for 204
  };
  // Run in order on one stage: the refusals first, then the two relinks whose results are read
  // after the loop.
  const Case cases[] = {
      {"a relative place", R"({"source":"Pic","kind":"image_source","key":"file","path":"/old/intro.png","to":"intro.png"})",
       400, "to: a whole path to a file, or empty to clear it."},
      {"no key", R"({"source":"Pic","kind":"image_source","key":"","path":"/old/intro.png","to":"/new/intro.png"})",
       400, "key, path: the missing file as listed."},
      {"a parent that is no name", R"({"source":"Mask","parent":" Pic","kind":"mask_filter","key":"image_path","path":"","to":""})",
       400, "name: 1 to 100 letters on one line."},
      {"a source that isn't there", R"({"source":"Nope","kind":"image_source","key":"file","path":"/a.png","to":""})",
       0, "There's no source called \"Nope\"."},
      {"the source's file, parent null",
       R"({"source":"Pic","parent":null,"kind":"image_source","key":"file","path":"/old/intro.png","to":")" +
           (now / "intro.png").string() + "\"}",
       204, ""},
      {"the filter's file, as listed", json::to_text(filter_entry), 204, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = call("PUT", "/studio/engine/missing-files", c.body);
    // A status of 0 leaves the code unchecked and pins the message alone.
    if (c.status != 0) {
      EXPECT_EQ(a.status, c.status) << a.text;
    }
    if (!c.said.empty()) {
      EXPECT_EQ(message(a), c.said);
    }
  }
  // Read from the Studio's document rather than through a route, to show that each new path was
  // written under the right key of the right holder.
  const auto sources = studio_->document_member("sources");
  EXPECT_EQ(sources[0]["settings"]["file"], (now / "intro.png").string());
  EXPECT_EQ(sources[0]["filters"][0]["settings"]["image_path"], (now / "mask.png").string());
  // Both new places exist on disk, so the list must now be empty.
  EXPECT_EQ(call("GET", "/studio/engine/missing-files").body, json::Value::array());
}

TEST_F(MissingFilesRouteTest, OnlyThisComputerSearches) {
  // Even a key holding all of these scopes together is refused on the three routes.
  const auto every = api_key({core::ApiKeyScope::ReadOnly, core::ApiKeyScope::Chat, core::ApiKeyScope::Alerts,
                              core::ApiKeyScope::StudioControl, core::ApiKeyScope::GoLive, core::ApiKeyScope::Settings});
  EXPECT_EQ(call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})", every).status, 403);
  EXPECT_EQ(call("GET", "/studio/engine/missing-files", "", every).status, 403);
  // "{}" would fail as a body, so a 403 here shows that the key is judged before the body is.
  EXPECT_EQ(call("PUT", "/studio/engine/missing-files", "{}", every).status, 403);
  // Being the owner doesn't help either when the call comes from another device.
  const auto [status, body] = remote_owner_call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})");
  EXPECT_EQ(status, 403u) << body;
}

TEST_F(CoreRoutesTest, ASearchNeedsTheDesktopStudio) {
  // The folder is a whole path and passes its check, so the refusal can only come from the absent
  // Studio host.
  const auto a = call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(code(a), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
