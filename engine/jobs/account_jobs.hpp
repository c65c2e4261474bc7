// The connected accounts as the store keeps them, the stored YouTube row kept
// in step with the signed-in channel, and the data folder's path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

// By platform; empty when none is connected.
[[nodiscard]] async::Task<EngineResult<std::vector<store::ConnectedAccount>>> list_accounts_job(const Engine& engine);

// What the channel lookup read of the signed-in channel, and which sign-in it served.
struct YoutubeChannelFound {
  std::string user_id;
  std::string login;
  std::string display_name;
  std::optional<std::string> avatar_url;  // none removes a stored picture
  std::int64_t connected_at = 0;
};

// The stored YouTube row with the channel's names and picture; none when no
// row was written: no YouTube account, or one of another sign-in (another
// user id, or connected again since the lookup began).
[[nodiscard]] store::StoreResult<std::optional<store::ConnectedAccount>> refresh_youtube_account(
    store::Database& db, const YoutubeChannelFound& found);
[[nodiscard]] async::Task<EngineResult<std::optional<store::ConnectedAccount>>> refresh_youtube_account_job(
    const Engine& engine, YoutubeChannelFound found);

// A copy of the folder the store was opened in.
[[nodiscard]] async::Task<EngineResult<std::filesystem::path>> data_folder_job(const Engine& engine);

}  // namespace corvalith::engine
