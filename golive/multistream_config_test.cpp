/*
 * Checks which outputs are taken from a config text, and which file among several candidates is
 * read. The second test works on real files in a temporary folder, rewriting one of them to sit on
 * each side of the size limit.
 */
#include "golive/multistream_config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace corvalith::golive {
namespace {

// "Main" holds a nameless output that must be skipped, a server with a port, and one whose query
// follows the host directly.
constexpr std::string_view kConfig = R"({"profiles":[
  {"name":"Other","outputs":[{"name":"X","stream_server":"rtmp://x.example/app"}]},
  {"name":"Main","outputs":[{"name":"Twitch","stream_server":"rtmp://live.twitch.tv/app"},{"name":""},
                            {"name":"Kick","stream_server":"rtmps://fa723fc1b171.global-contribute.live-video.net:443/app"}],
   "vertical_outputs":[{"name":"TikTok","stream_server":"rtmp://push.tiktok.com?k=1"}]}]})";

TEST(MultistreamConfig, TakesTheProfilesOutputsThenItsVerticalOnesWithTheirHosts) {
  EXPECT_EQ(parse_multistream_config(kConfig, "Main"),
            (std::vector<MultistreamOutput>{{"Twitch", "live.twitch.tv"},
                                            {"Kick", "fa723fc1b171.global-contribute.live-video.net"},
                                            {"TikTok", "push.tiktok.com"}}));
  EXPECT_TRUE(parse_multistream_config(kConfig, "main").empty());
  EXPECT_TRUE(parse_multistream_config("{not json", "Main").empty());
}

TEST(MultistreamConfig, OnlyTheFirstRegularFileIsReadAndABigOneGivesNone) {
  // The process id keeps parallel runs apart, and the folder is cleared first in case an earlier
  // run left it behind.
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-aitum-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  // The temporary stream closes at the end of the statement, so the content is on file before it
  // is read.
  std::ofstream(dir / "second.json") << kConfig;
  std::ofstream(dir / "third.json") << "{}";
  // A missing path and a folder come first and must be passed over. Three outputs then prove that
  // the second file was read, as the third would give none.
  const std::vector<std::filesystem::path> candidates{dir / "missing.json", dir / "folder", dir / "second.json",
                                                      dir / "third.json"};
  auto read = read_multistream_config(candidates, "Main");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 3u);

  std::ofstream(dir / "second.json", std::ios::trunc) << std::string(kMultistreamConfigLimit, ' ');
  EXPECT_TRUE(read_multistream_config(candidates, "Main"));  // exactly 1 MiB is read (and isn't JSON)
  std::ofstream(dir / "second.json", std::ios::app) << ' ';
  EXPECT_FALSE(read_multistream_config(candidates, "Main"));  // one byte more: none, the third is never tried
  EXPECT_FALSE(read_multistream_config(std::span<const std::filesystem::path>{}, "Main"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::golive
