/*
 * Fixes the exact JSON text of store answers and the fallbacks for unknown kind and format words.
 * The expected texts are compared whole, so a renamed, added or dropped key fails a test. Keys
 * appear in alphabetical order, not in the order in which the members are declared.
 */
#include "store/tables/installs/installed_item_view.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {
namespace {

// Shared by the tests that build a whole answer. Its action is plain text of its own, so it stays
// "uninstall" even where the answer reports an install.
const StoreUndoSummary kTicket{.token = "u1", .action = "uninstall", .item_id = "neon", .item_title = "Neon",
                               .created_at = 9};

// Leaving out the installed item and the designs shows the two forms of nothing: the optional
// becomes null and the empty list stays a list.
TEST(InstalledItemView, AnUninstallAnswersNothingInstalledWithItsTicket) {
  EXPECT_EQ(json::value_to_text(store_mutation_result_to_json({.action = StoreAction::Uninstall, .undo = kTicket})),
            R"({"action":"uninstall","designs":[],"installed":null,)"
            R"("undo":{"action":"uninstall","created_at":9,"item_id":"neon","item_title":"Neon","token":"u1"}})");
}

TEST(InstalledItemView, AnItemIsWrittenWithAllItsKeysAbsentOnesAsNull) {
  // Left unset on purpose are design_ids, plugin_id, the undo fields and the catalogue fields, so
  // the text below must show them as an empty list, null or false.
  const StoreInstalledItem alert{.item_id = "pop", .kind = StoreItemKind::Alert,
                                 .format = StorePackageFormat::Corvaalert, .title = "Pop", .version = "1.2.0",
                                 .creator_id = "c1", .creator_name = "Cee", .installed_at = 1, .updated_at = 2,
                                 .package_sha256 = "ab", .rule_ids = {"r1"}};
  EXPECT_EQ(json::value_to_text(json::to_value(alert)),
            R"({"can_undo":false,"creator_id":"c1","creator_name":"Cee","design_ids":[],"format":"corvaalert",)"
            R"("installed_at":1,"item_id":"pop","kind":"alert","latest_version":null,"package_sha256":"ab",)"
            R"("plugin_id":null,"rule_ids":["r1"],"title":"Pop","undo_token":null,"update_available":false,)"
            R"("updated_at":2,"version":"1.2.0"})");
  core::Design design;
  design.id = "d1";
  const json::Value installed = store_mutation_result_to_json(
      {.action = StoreAction::Install, .installed = alert, .designs = {design}, .undo = kTicket});
  EXPECT_EQ(installed.at("installed").at("item_id"), json::Value("pop"));
  // Compared with the design's own JSON form and not with a fixed text, so a change to the
  // design's keys doesn't break this test.
  EXPECT_EQ(installed.at("designs")[0], json::to_value(design));
}

TEST(InstalledItemView, UnknownKindsAreThemesAndUnknownFormatsDesigns) {
  struct Case {
    std::string_view kind;
    StoreItemKind want;
  };
  // The last two cases take the fallback: "Alert" fails on its capital letter, and the empty text
  // matches no word. "theme" reaches the same value by a real match.
  for (const Case c : {Case{"alert", StoreItemKind::Alert}, Case{"widget", StoreItemKind::Widget},
                       Case{"overlay", StoreItemKind::Overlay}, Case{"plugin", StoreItemKind::Plugin},
                       Case{"theme", StoreItemKind::Theme}, Case{"Alert", StoreItemKind::Theme},
                       Case{"", StoreItemKind::Theme}}) {
    EXPECT_EQ(store_item_kind_of(c.kind), c.want) << c.kind;
  }
  EXPECT_EQ(store_package_format_of("corvaalert"), StorePackageFormat::Corvaalert);
  EXPECT_EQ(store_package_format_of("corvaplugin"), StorePackageFormat::Corvaplugin);
  EXPECT_EQ(store_package_format_of("zip"), StorePackageFormat::Corvadesign);
}

}  // namespace
}  // namespace corvalith::store
