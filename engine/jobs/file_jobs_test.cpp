/*
 * Checks the model move, the partial read and the backup state load against real files in a
 * temporary folder. The first two call the blocking functions directly, while the last goes
 * through the job on a test engine.
 */
#include "engine/jobs/file_jobs.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "engine/testing/test_engine.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(MoveDownloadedModel, AFinishedDownloadTakesItsPlaceAndAFailedMoveLeavesNoPart) {
  store::testing::TempFolder dir;
  const auto part = dir.path() / "voice.onnx.part";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is moved.
  std::ofstream(part) << "weights";
  ASSERT_TRUE(move_downloaded_model(part, dir.path() / "voice.onnx"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "voice.onnx"));
  EXPECT_FALSE(std::filesystem::exists(part));

  std::ofstream(part) << "weights";
  // The target's folder doesn't exist, which makes the rename fail and leads to the removal of the
  // download.
  auto refused = move_downloaded_model(part, dir.path() / "no-such-folder" / "voice.onnx");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(to_text(refused.error()).starts_with("couldn't save the model: ")) << to_text(refused.error());
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST(ReadFilePart, ReadsExactlyThePartAndAShortFileIsAnError) {
  store::testing::TempFolder dir;
  const auto path = dir.path() / "pack.enc";
  std::ofstream(path) << "0123456789";
  struct Case {
    std::uint64_t offset;
    std::size_t length;
    std::optional<std::string> want;
  };
  // The file has 10 bytes: {6, 4} ends exactly at its end, {8, 4} runs 2 bytes over it, and {20,
  // 1} starts beyond it. {3, 0} asks for nothing and succeeds.
  const Case cases[] = {{0, 4, "0123"}, {6, 4, "6789"}, {3, 0, ""}, {8, 4, std::nullopt}, {20, 1, std::nullopt}};
  for (const auto& c : cases) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto part = read_file_part(fd, c.offset, c.length);
    EXPECT_EQ(part.has_value(), c.want.has_value()) << c.offset;
    if (part && c.want) {
      EXPECT_EQ(*part, *c.want);
    }
    // fcntl gives -1 for a number that is no longer an open descriptor; this is checked after
    // failed reads as well.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the handle is closed";
  }
}

class CloudBackupStateJob : public testing::EngineTest {};

TEST_F(CloudBackupStateJob, GivesTheFileOrItsBakCopyAndNoneWithoutEither) {
  store::testing::TempFolder dir;
  EXPECT_EQ(run(load_cloud_backup_state_job(dir.path())), std::nullopt);
  const auto folder = dir.path() / store::kCloudBackupFolder;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "state.json.bak") << R"({"key_used":true})";
  EXPECT_EQ(run(load_cloud_backup_state_job(dir.path())), store::Saved{.key_used = true});
  // The .bak copy is still there with key_used set, yet the expected state has only auto_backup
  // changed: the main file wins and the two aren't merged.
  std::ofstream(folder / "state.json") << R"({"auto":false})";
  EXPECT_EQ(run(load_cloud_backup_state_job(dir.path())), store::Saved{.auto_backup = false});
}

}  // namespace
}  // namespace corvalith::engine
