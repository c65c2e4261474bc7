/*
 * Runs a table of save failures through studio_save_notice and checks the key, message, level and
 * detail of each notice. Nothing is published, so no engine is needed.
 */
#include "engine/bus/notice.hpp"
#include "engine/bus/studio_save_notices.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

TEST(StudioSaveNotice, NamesTheFileAndWhyItFailed) {
  using save_failure::Io;
  // The table spells out only key and message; level and detail are worked out in the loop from
  // which alternative the case holds.
  struct Case {
    std::filesystem::path path;
    std::variant<Io, save_failure::Retrying> what;
    std::string key, message;
  };
  // Between them the cases reach each wording for the file, a system code without a kind, a kind
  // without its own wording (io_error, which ends in a plain full stop) and a path without a
  // folder, whose key keeps the slash: "save:/x.json".
  const Case cases[] = {
      {"/data/collections/main.json", Io{std::errc::no_such_file_or_directory, {}, "No such file"},
       "save:collections/main.json", "Couldn't save your scenes: its folder is missing."},
      // The folder rule comes before the file rule.
      {"/data/profiles/library.json", Io{std::errc::permission_denied, {}, "denied"}, "save:profiles/library.json",
       "Couldn't save your Studio settings: Corvalith isn't allowed to write there."},
      {"/data/studio/library.json", Io{std::nullopt, 32, "sharing"}, "save:studio/library.json",
       "Couldn't save your list of scenes and settings: the file is in use by another program."},
      {"/data/studio/session.json", save_failure::Retrying{}, "save:studio/session.json",
       "Saving the Studio's session note again."},
      {"/data/studio/x.json", Io{std::errc::no_space_on_device, {}, "full"}, "save:studio/x.json",
       "Couldn't save a Studio file: the disk is full. Free some space."},
      {"/data/studio/x.json", Io{std::errc::io_error, {}, "broken"}, "save:studio/x.json", "Couldn't save a Studio file."},
      {"x.json", Io{std::errc::device_or_resource_busy, {}, "busy"}, "save:/x.json",
       "Couldn't save a Studio file: the file is in use by another program."},
  };
  for (const auto& c : cases) {
    // Adds the path to a failure's output, since the cases share the same expectations.
    SCOPED_TRACE(c.path.string());
    const Notice n = studio_save_notice(StudioSaveFailure{c.path, c.what});
    EXPECT_EQ(n.key, c.key);
    EXPECT_EQ(n.message, c.message);
    const bool retry = std::holds_alternative<save_failure::Retrying>(c.what);
    EXPECT_EQ(n.level, retry ? NoticeLevel::Info : NoticeLevel::Warn);
    // A retry must carry no detail. The Io is fetched only in the other branch, because get would
    // throw for a retry.
    EXPECT_EQ(n.detail, retry ? std::nullopt : std::optional(std::get<Io>(c.what).text));
  }
}

}  // namespace
}  // namespace corvalith::engine
