// One row of the pre-flight checklist: what was checked, how it went, what
// was found, and the one fix the page offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class ChecklistStatus : std::uint8_t { Ok, Warn, Fail, Skip };
CORVALITH_JSON_ENUM(ChecklistStatus);

struct ChecklistFix {
  std::string label;
  std::string href;  // where the page leads
  bool operator==(const ChecklistFix&) const = default;
};
CORVALITH_JSON_RECORD(ChecklistFix);

struct ChecklistRow {
  std::string id;
  std::string label;
  ChecklistStatus status = ChecklistStatus::Ok;
  std::string detail;
  std::optional<ChecklistFix> fix;
  bool operator==(const ChecklistRow&) const = default;
};
CORVALITH_JSON_RECORD(ChecklistRow);

ChecklistRow disk_checklist_row(ChecklistStatus status, std::string detail, std::optional<ChecklistFix> fix);

}  // namespace corvalith::core
