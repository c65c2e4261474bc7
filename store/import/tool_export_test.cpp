/*
 * Pins the exact JSON of a preview, so a renamed, missing or added member makes the comparison
 * fail.
 */
#include "store/import/tool_export.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {
namespace {

TEST(ImportPreviewAnswer, EveryMemberIsWrittenWithNullForWhatWasntFound) {
  ImportPreview preview{.preview_id = "p1", .source = ImportSource::Streamlabs, .expires_at = 1700000000000};
  // Only three members are set; the rest must still be written, as zeros and empty lists. `fresh`
  // has to appear under the key "new".
  preview.sections.push_back({.kind = ImportKind::Timers, .found = 2, .fresh = 2});
  // The expected text has its keys in alphabetical order, not in the order the record form lists
  // them. The account was never set and comes out as null.
  EXPECT_EQ(json::value_to_text(import_preview_to_json(preview)),
            R"({"account":null,"expires_at":1700000000000,"not_imported":[],"preview_id":"p1",)"
            R"("sections":[{"conflict_items":[],"conflicts":0,"found":2,"kind":"timers","needs_match":0,)"
            R"("needs_match_items":[],"new":2,"notes":[],"skipped":0,"skipped_items":[],"waiting":0}],)"
            R"("source":"streamlabs"})");

  // An account without a platform still writes that member, as null, rather than leaving it out.
  preview.account = ImportAccount{.name = "kit"};
  preview.not_imported = {{.what = "Song requests", .count = 3, .reason = "Corvalith plays your own music."}};
  const json::Value v = import_preview_to_json(preview);
  EXPECT_EQ(json::value_to_text(v.at("account")), R"({"name":"kit","platform":null})");
  EXPECT_EQ(json::value_to_text(v.at("not_imported")),
            R"([{"count":3,"reason":"Corvalith plays your own music.","what":"Song requests"}])");
  // Once set, the platform is written as its lowercase name.
  preview.account->platform = core::Platform::Kick;
  EXPECT_EQ(import_preview_to_json(preview).at("account").at("platform"), json::Value("kick"));
}

}  // namespace
}  // namespace corvalith::store
