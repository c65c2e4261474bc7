// The program's own ban list: one settings document "ban_list" holding every
// ban made through the program, each with the further accounts it covers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "core/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

struct BanEntry {
  core::Platform platform = core::Platform::Twitch;
  std::optional<std::string> user_id;
  std::string login;
  std::optional<std::string> reason;
  std::int64_t at = 0;
  std::vector<std::pair<core::Platform, std::string>> linked;
  std::string display_name;
  bool everywhere = false;
  std::optional<std::string> by;
  bool offline = false;
  friend bool operator==(const BanEntry&, const BanEntry&) = default;
};
CORVALITH_JSON_RECORD(BanEntry);

struct BanList {
  std::vector<BanEntry> entries;
  bool match_names = false;
  friend bool operator==(const BanList&, const BanList&) = default;
};
CORVALITH_JSON_RECORD(BanList);

StoreStatus save_ban_list(Database& db, const BanList& list);
// No document reads as an empty list; one that does not read fails.
StoreResult<BanList> load_ban_list(Database& db);

}  // namespace corvalith::store
