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
  const Case cases[] = {{"/home/me/media", true}, {"C:\\clips", true},  {"c:/clips", true},
                        {"\\\\nas\\media", true}, {"media", false},     {"\\clips\\a.mp4", false},
                        {"C:a.mp4", false},       {"", false},          {"./media", false}};
  for (const auto& c : cases) EXPECT_EQ(is_whole_path(c.path), c.whole) << c.path;
}

// The Studio's answer goes back as it is; the folder is checked first.
class MissingFilesRouteTest : public testing::StateStudioRoutesTest {};

TEST_F(MissingFilesRouteTest, ASearchChecksTheFolderThenAnswersWhatTheStudioFound) {
  const auto refuse = [&](const std::string& body, const std::string& want) {
    const auto a = call("POST", "/studio/engine/missing-files/search", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_TRUE(message(a).starts_with(want)) << body << " -> " << a.text;
  };
  refuse(R"({"folder":"media"})", "folder: a whole folder path.");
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
  std::ofstream(folder / "clips" / "intro.mp4") << "x";
  studio_->with_state([](studio::StudioState& s) {
    s.stage = studio::testing::stage_of(R"({"sources":[
        {"id":"image_source","name":"Pic","settings":{"file":"/old/Intro.MP4"}},
        {"id":"image_source","name":"Gone","settings":{"file":"/old/outro.png"}}]})");
  });
  const auto a = call("POST", "/studio/engine/missing-files/search", json::to_text(json::Value{{"folder", folder.string()}}));
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, (json::Value{{"found", {{"/old/Intro.MP4", (folder / "clips" / "intro.mp4").string()}}}}));
}

TEST_F(MissingFilesRouteTest, OnlyThisComputerSearches) {
  const auto every = api_key({core::ApiKeyScope::ReadOnly, core::ApiKeyScope::Chat, core::ApiKeyScope::Alerts,
                              core::ApiKeyScope::StudioControl, core::ApiKeyScope::GoLive, core::ApiKeyScope::Settings});
  EXPECT_EQ(call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})", every).status, 403);
  const auto [status, body] = remote_owner_call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})");
  EXPECT_EQ(status, 403u) << body;
}

TEST_F(CoreRoutesTest, ASearchNeedsTheDesktopStudio) {
  const auto a = call("POST", "/studio/engine/missing-files/search", R"({"folder":"/tmp"})");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(code(a), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
