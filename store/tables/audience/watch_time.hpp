// Watch minutes per platform account, for the chat bot's watch-time command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kWatchMinutesCap = 100'000'000;

using AccountRef = std::pair<core::Platform, std::string>;

[[nodiscard]] StoreResult<std::optional<std::int64_t>> get_watch_minutes(Database& db, core::Platform platform, std::string_view user_id);
// Adds the minutes to every listed account in one transaction; the number of
// pairs written.
[[nodiscard]] StoreResult<std::uint64_t> add_watch_minutes(Database& db, std::span<const AccountRef> accounts, std::int64_t minutes);

}  // namespace corvalith::store
