/*
 * Loads the rules through the fallback reader, checking the list as a whole, and turns a load that
 * yields nothing into an empty list, so callers have no error to handle.
 */
#include "store/automation/automation_rules_file.hpp"

#include "store/durable/json_document.hpp"

namespace corvalith::store {

std::vector<core::Rule> load_automation_rules(const std::filesystem::path& data_folder) {
  auto rules = read_json_with_fallback<std::vector<core::Rule>>(
      data_folder / core::kAutomationRulesFile,
      [](const std::vector<core::Rule>& list) { return core::automation_list_is_valid(list); });
  return rules ? std::move(*rules) : std::vector<core::Rule>{};
}

}  // namespace corvalith::store
