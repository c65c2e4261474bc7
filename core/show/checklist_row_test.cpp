/*
 * Builds a failing disk row with a fix and compares its whole JSON text, which pins the fixed id
 * and label, the lower-case status word and the nested fix.
 */
#include "core/show/checklist_row.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

TEST(ChecklistRow, DiskRow) {
  ChecklistRow row = disk_checklist_row(ChecklistStatus::Fail, "1 GB free", ChecklistFix{"Free up space", "/studio"});
  EXPECT_EQ(json::to_text(row),
            R"({"id":"disk","label":"Disk space","status":"fail","detail":"1 GB free","fix":{"label":"Free up space","href":"/studio"}})");
}

}  // namespace
}  // namespace corvalith::core
