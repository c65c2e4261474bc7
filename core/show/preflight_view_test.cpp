/*
 * Compares the checklist view's JSON text with exact strings, for an empty view and for checks
 * with and without a fix.
 */
#include "core/show/preflight_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(PreflightView, EveryCheckWritesItsFixOrNull) {
  EXPECT_EQ(json::value_to_text(preflight_view_to_json({})), R"({"checks":[],"ready":false})");
  // The first check leaves fix unset and the second fills it, so one view covers both forms.
  PreflightView view{.checks = {{.id = "mic", .label = "Microphone", .status = ChecklistStatus::Warn, .detail = "Quiet"},
                                {.id = "disk",
                                 .label = "Disk",
                                 .status = ChecklistStatus::Fail,
                                 .detail = "2 GB free",
                                 .fix = ChecklistFix{.label = "Free space", .href = "#/settings"}}},
                     .ready = false};
  // Keys come out in alphabetical order, not member order, while the checks keep the order of the
  // vector.
  EXPECT_EQ(json::value_to_text(preflight_view_to_json(view).at("checks")),
            R"([{"detail":"Quiet","fix":null,"id":"mic","label":"Microphone","status":"warn"},)"
            R"({"detail":"2 GB free","fix":{"href":"#/settings","label":"Free space"},"id":"disk","label":"Disk",)"
            R"("status":"fail"}])");
}

}  // namespace
}  // namespace corvalith::core
