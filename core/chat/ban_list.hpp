// The program's own ban list: every ban made through the program, each with
// the further accounts on other platforms that it covers, and whether bans
// also match look-alike names across platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// Written with every member in this order; read in any order, the optional
// ones absent as none, false or empty. A linked account is the JSON array
// [platform name, user id].
struct BanEntry {
  Platform platform = Platform::Twitch;
  std::optional<std::string> user_id;
  std::string login;
  std::optional<std::string> reason;
  std::int64_t at = 0;  // Unix ms
  std::vector<std::pair<Platform, std::string>> linked;
  std::string display_name;
  bool everywhere = false;
  std::optional<std::string> by;
  bool offline = false;
  friend bool operator==(const BanEntry&, const BanEntry&) = default;
};
CORVALITH_JSON_RECORD(BanEntry);

// Both members are required when read.
struct BanList {
  std::vector<BanEntry> entries;
  bool match_names = false;
  friend bool operator==(const BanList&, const BanList&) = default;
};
CORVALITH_JSON_RECORD(BanList);

}  // namespace corvalith::core
