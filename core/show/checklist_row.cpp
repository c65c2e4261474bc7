/*
 * Gives checklist rows their JSON form and builds the disk row, whose id and label are fixed here
 * so that callers supply only the result.
 */
#include "core/show/checklist_row.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(ChecklistStatus, "ok", "warn", "fail", "skip")
CORVALITH_JSON_RECORD_FORM(ChecklistFix, "ChecklistFix", json::field("label", &ChecklistFix::label),
                           json::field("href", &ChecklistFix::href))
CORVALITH_JSON_RECORD_FORM(ChecklistRow, "ChecklistRow", json::field("id", &ChecklistRow::id),
                           json::field("label", &ChecklistRow::label), json::field("status", &ChecklistRow::status),
                           json::field("detail", &ChecklistRow::detail),
                           json::field("fix", &ChecklistRow::fix, json::kDefault))

ChecklistRow disk_checklist_row(ChecklistStatus status, std::string detail, std::optional<ChecklistFix> fix) {
  // The values follow the member order of ChecklistRow. Several members are strings, so a
  // reordering there could still compile and swap the texts.
  return {"disk", "Disk space", status, std::move(detail), std::move(fix)};
}

}  // namespace corvalith::core
