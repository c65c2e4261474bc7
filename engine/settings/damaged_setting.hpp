// A settings document in use with its defaults because its row couldn't be
// read: its key and the store's text of what was wrong, for the page.
#pragma once

#include <string>
#include <string_view>

#include "store/db/store_error.hpp"

namespace corvalith::engine {

struct DamagedSetting {
  std::string key;
  std::string error;
  bool operator==(const DamagedSetting&) const = default;
};

// Logs the damage once, in the one wording, and gives its note for the page.
[[nodiscard]] DamagedSetting note_damaged_setting(std::string_view key, const store::StoreError& error);

}  // namespace corvalith::engine
