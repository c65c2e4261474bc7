// Reading the automation rules file, "automations.json" in the data folder,
// with the durable reader: the file, else its ".bak" copy, else no rules.
#pragma once

#include <filesystem>
#include <vector>

#include "core/show/automation_rules.hpp"

namespace corvalith::store {

// Blocking. A list that fails its check is refused whole, like a file that
// does not parse; the reasons are logged by the reader.
[[nodiscard]] std::vector<core::Rule> load_automation_rules(const std::filesystem::path& data_folder);

}  // namespace corvalith::store
