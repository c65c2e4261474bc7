/*
 * Writes each combination of settings file and ".bak" copy to disk and checks whether reading
 * gives the saved settings, the defaults or the unreadable text.
 */
#include "studio/settings/profile_settings_read.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "base/json/json.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

TEST(ProfileSettingsRead, DefaultsOnlyForAProfileThatNeverSaved) {
  StudioSettings mine = studio_settings_default();
  mine.video_kbps = 4500;
  const std::string good = json::to_text(mine);
  struct Case {
    const char* name;
    std::optional<std::string> file, bak;
    std::optional<StudioSettings> want;  // none: the unreadable text
  };
  // Half of a JSON object lacks its closing brace, so it can't parse and the copy has to serve.
  // Defaults are expected only with both files absent; a broken copy alone is already enough for
  // the error.
  const Case cases[] = {
      {"valid file", good, std::nullopt, mine},
      {"truncated file, valid copy", good.substr(0, good.size() / 2), good, mine},
      {"neither", std::nullopt, std::nullopt, studio_settings_default()},
      {"no file, unreadable copy", std::nullopt, std::string("{"), std::nullopt},
      {"truncated file, no copy", std::string("{\"x\":"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's files from serving as another's fallback.
    store::testing::TempFolder dir;
    const auto path = dir.path() / "settings.json";
    // An empty optional creates no file at all, which is a different case from a file with bad
    // content.
    if (c.file) std::ofstream(path) << *c.file;
    if (c.bak) std::ofstream(dir.path() / "settings.json.bak") << *c.bak;
    auto read = read_profile_settings(path);
    if (c.want) {
      ASSERT_TRUE(read) << to_text(read.error());
      EXPECT_EQ(*read, *c.want);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(to_text(read.error()), kProfileSettingsUnreadable);
    }
  }
}

}  // namespace
}  // namespace corvalith::studio
