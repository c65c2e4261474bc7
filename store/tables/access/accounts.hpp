// Connected platform accounts (the sign-in tokens live in the credential
// store, not here) and the last follower and paid-subscriber totals read
// from each channel. A total belongs to the account it was read from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

struct ConnectedAccount {
  std::string platform;  // stored as given
  std::string user_id;
  std::string login;
  std::string display_name;
  std::vector<std::string> scopes;
  std::optional<std::string> avatar_url;
  std::int64_t connected_at = 0;
  friend bool operator==(const ConnectedAccount&, const ConnectedAccount&) = default;
};

enum class ChannelMetric : std::uint8_t { Followers, PaidSubs };
CORVALITH_JSON_ENUM(ChannelMetric);

// One row of channel_totals: the platform and metric it is kept under, and
// the total itself.
struct StoredChannelTotal {
  core::Platform platform = core::Platform::Twitch;
  ChannelMetric metric = ChannelMetric::Followers;
  core::ChannelTotal total;
  friend bool operator==(const StoredChannelTotal&, const StoredChannelTotal&) = default;
};

[[nodiscard]] StoreResult<std::vector<ConnectedAccount>> list_accounts(Database& db);
[[nodiscard]] StoreStatus upsert_account(Database& db, const ConnectedAccount& account);
// True when the platform's totals were deleted because the account now
// belongs to another user.
[[nodiscard]] StoreResult<bool> upsert_account_clearing_totals(Database& db, const ConnectedAccount& account);
// Deletes the platform's totals and its account; whether an account row went.
[[nodiscard]] StoreResult<bool> delete_account(Database& db, core::Platform platform);

// Rows whose platform, metric or status is unknown are left out.
[[nodiscard]] StoreResult<std::vector<StoredChannelTotal>> list_channel_totals(Database& db);
[[nodiscard]] StoreStatus upsert_channel_total(Database& db, core::Platform platform, ChannelMetric metric,
                                 const core::ChannelTotal& total);

}  // namespace corvalith::store
