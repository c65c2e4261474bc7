/*
 * Fixes the text of the cloud backup's state file and what a reader accepts. One test compares the
 * written text whole and reads it back, one runs a table of texts through the parser with either a
 * state or an exact error as the answer, and the last loads real files from a temporary folder.
 */
#include "store/backup/cloud_backup_state.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

// Only "auto" starts as something other than null or false, so a reader that zeroed absent members
// would switch automatic backups off.
constexpr std::string_view kFresh = R"({
  "saved_key": null,
  "wrapped_key": null,
  "auto": true,
  "last_hash": null,
  "last_upload_at": null,
  "last": null,
  "upload": null,
  "key_used": false
})";

TEST(CloudBackupState, WritesEveryMemberInOrder) {
  EXPECT_EQ(cloud_backup_state_to_json(Saved{}), kFresh);
  // The members left out, wrapped_key and last_hash, must still appear as null between their
  // neighbours. The time -1 shows that the number is signed.
  Saved s{.saved_key = "age1x", .auto_backup = false, .last_upload_at = -1,
          .last = Outcome{5, true, "upload", std::nullopt},
          .upload = Pending{"u1", 8, 16, "ab", "manual", "h", {}}, .key_used = true};
  EXPECT_EQ(cloud_backup_state_to_json(s), R"({
  "saved_key": "age1x",
  "wrapped_key": null,
  "auto": false,
  "last_hash": null,
  "last_upload_at": -1,
  "last": {
    "at": 5,
    "ok": true,
    "what": "upload",
    "message": null
  },
  "upload": {
    "id": "u1",
    "part_size": 8,
    "bytes": 16,
    "sha256": "ab",
    "reason": "manual",
    "content_hash": "h",
    "parts_done": []
  },
  "key_used": true
})");
  auto back = json::from_text<Saved>(cloud_backup_state_to_json(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(CloudBackupState, ReadsDefaultsAndRefusesWrongValues) {
  struct Case {
    std::string_view text;
    std::optional<Saved> want;  // none: refused with `error`
    std::string_view error = "";
  };
  // An array fills the members by position, and Saved lets the rest default: in
  // "[null,null,false]" the third place is "auto". Unknown members are skipped, but duplicates and
  // a ninth element are refused. Nested records are strict, so an Outcome of three elements fails
  // although its fourth may be null. 9223372036854775808 is one more than a signed 64-bit number
  // holds. Columns count from 1: in {"auto":null} the null ends at column 12.
  const Case cases[] = {
      {"{}", Saved{}},
      {"[]", Saved{}},
      {"[null,null,false]", Saved{.auto_backup = false}},
      {R"({"key_used":true})", Saved{.key_used = true}},
      {R"({"future":{"x":[1]},"last_upload_at":-1})", Saved{.last_upload_at = -1}},
      {R"({"last":{"what":"upload","ok":false,"at":3,"message":"gone"}})",
       Saved{.last = Outcome{3, false, "upload", "gone"}}},
      {R"({"last":[3,true,"upload",null]})", Saved{.last = Outcome{3, true, "upload", std::nullopt}}},
      {R"({"upload":["i",1,2,"s","automatic","c",[0,2]]})",
       Saved{.upload = Pending{"i", 1, 2, "s", "automatic", "c", {0, 2}}}},
      {R"({"auto":null})", std::nullopt, "invalid type: null, expected a boolean at line 1 column 12"},
      {R"({"last_upload_at":1.5})", std::nullopt, "invalid type: floating point `1.5`, expected i64 at line 1 column 21"},
      {R"({"last_upload_at":9223372036854775808})", std::nullopt,
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 37"},
      {R"({"auto":true,"auto":false})", std::nullopt, "duplicate field `auto` at line 1 column 19"},
      {R"({"last":[3,true,"upload"]})", std::nullopt,
       "invalid length 3, expected struct Outcome with 4 elements at line 1 column 25"},
      {R"({"last":{"at":1}})", std::nullopt, "missing field `ok` at line 1 column 16"},
      {R"({"upload":{}})", std::nullopt, "missing field `id` at line 1 column 12"},
      {R"({"upload":{"id":"i","part_size":-1}})", std::nullopt,
       "invalid value: integer `-1`, expected u64 at line 1 column 34"},
      {R"({"upload":{"id":"i","part_size":1,"bytes":1,"sha256":"","reason":"","content_hash":"","parts_done":null}})",
       std::nullopt, "invalid type: null, expected a sequence at line 1 column 103"},
      {"[null,null,true,null,null,null,null,false,1]", std::nullopt,
       "trailing characters at line 1 column 43"},
      {R"("x")", std::nullopt, "invalid type: string \"x\", expected struct Saved at line 1 column 3"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<Saved>(c.text);
    if (c.want) {
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      EXPECT_EQ(*got, *c.want) << c.text;
    } else {
      ASSERT_FALSE(got) << c.text;
      // The whole message is compared, position included, so a change in where the parser stops
      // shows up here.
      EXPECT_EQ(json::to_text(got.error()), c.error) << c.text;
    }
  }
}

TEST(CloudBackupState, LoadFallsBackToTheBakCopyOnly) {
  testing::TempFolder dir;
  EXPECT_EQ(load_cloud_backup_state(dir.path()), std::nullopt);
  std::filesystem::create_directories(dir.path() / kCloudBackupFolder);
  testing::write_plain(dir.path() / kCloudBackupFolder / "state.json.bak", R"({"auto":false})");
  // Well-formed JSON with a value "auto" can't take: the main file is passed over and the copy's
  // false is returned.
  testing::write_plain(dir.path() / kCloudBackupFolder / "state.json", R"({"auto":null})");
  EXPECT_EQ(load_cloud_backup_state(dir.path()), Saved{.auto_backup = false});
  // With both files unusable the answer is none and not a default Saved, so the caller can tell
  // the two apart.
  testing::write_plain(dir.path() / kCloudBackupFolder / "state.json.bak", "{");
  EXPECT_EQ(load_cloud_backup_state(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace corvalith::store
