/*
 * Checks the undo record's JSON text, its reading rules and the token check that stands in front
 * of its path. The same sample record goes through the text function and through a file, while the
 * reading rules are tried on bare text. Tests that touch the disk work in a temporary folder and
 * create the record's parent folder before writing.
 */
#include "store/pack/overlay_undo.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

const UndoRecord kRecord{"t-1", "c1", "Pack scenes", std::nullopt, "p9", {"o1", "o2"}};

TEST(OverlayUndo, WritesTheSixMembersAndReadsThemBack) {
  EXPECT_EQ(undo_record_text(kRecord), R"({
  "token": "t-1",
  "collection_id": "c1",
  "collection_name": "Pack scenes",
  "previous_id": null,
  "pack_id": "p9",
  "overlay_ids": [
    "o1",
    "o2"
  ]
})");
  // An empty list still has to be written as [], because a record without overlay_ids is refused
  // on reading.
  EXPECT_NE(undo_record_text(UndoRecord{}).find(R"("overlay_ids": [])"), std::string::npos);

  testing::TempFolder dir;
  const auto path = *undo_record_path(dir.path(), "t-1");
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(write_undo_record(path, kRecord));
  EXPECT_EQ(read_undo_record(path), kRecord);
}

TEST(OverlayUndo, ReadingRulesAndTheBakCopy) {
  struct Case {
    std::string_view text;
    bool reads;
  };
  // previous_id may be missing or null and unknown members are ignored, but a missing overlay_ids,
  // a repeated token or a number for pack_id fails the read.
  const Case cases[] = {
      {R"({"token":"t","collection_id":"c","collection_name":"n","pack_id":"p","overlay_ids":[],"x":1})", true},
      {R"({"token":"t","collection_id":"c","collection_name":"n","previous_id":null,"pack_id":"p","overlay_ids":[]})", true},
      {R"({"token":"t","collection_id":"c","collection_name":"n","pack_id":"p"})", false},
      {R"({"token":"t","token":"u","collection_id":"c","collection_name":"n","pack_id":"p","overlay_ids":[]})", false},
      {R"({"token":"t","collection_id":"c","collection_name":"n","pack_id":1,"overlay_ids":[]})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::from_text<UndoRecord>(c.text).has_value(), c.reads) << c.text;

  testing::TempFolder dir;
  const auto path = *undo_record_path(dir.path(), "t-1");
  std::filesystem::create_directories(path.parent_path());
  // An empty main file can't be parsed, so the read has to turn to the copy, whose name is the
  // whole file name plus .bak.
  testing::write_plain(path, "");
  testing::write_plain(path.string() + ".bak", undo_record_text(kRecord));
  base::testing::LogCapture log;
  EXPECT_EQ(read_undo_record(path), kRecord);
  EXPECT_TRUE(log.contains("loaded JSON fallback from .bak"));
}

TEST(OverlayUndo, TokensNeverLeaveTheFolder) {
  for (std::string_view bad : {"", "../x", "a/b", "a\\b", "..", "a.b", "\xC3\xA9"}) {
    EXPECT_FALSE(undo_record_path("/data", bad)) << bad;
  }
  // The limit is inclusive: 80 characters pass and 81 don't.
  EXPECT_FALSE(undo_token_valid(std::string(81, 'a')));
  EXPECT_TRUE(undo_token_valid(std::string(80, 'a')));
  EXPECT_EQ(undo_record_path("/data", "A_z-9"), std::filesystem::path("/data/studio/overlay-undo/A_z-9.json"));
}

}  // namespace
}  // namespace corvalith::store
