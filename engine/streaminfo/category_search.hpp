// The stream-info editor's category pickers: one platform's search for a typed
// text, and the category each connected platform among Twitch, YouTube and
// Kick would use for one name. Both wait for a platform 15 s at most.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "core/model/connector_error.hpp"
#include "engine/engine.hpp"
#include "engine/streaminfo/stream_info_status.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kCategorySearchLimit{15};

// The platform's hits in its own order. No connector: not connected; no answer
// in time: unreachable, "it took too long to answer".
[[nodiscard]] async::Task<std::expected<std::vector<connector::CategoryMatch>, core::ConnectorError>>
search_platform_categories(const Engine& engine, core::Platform platform, std::string query,
                           std::chrono::steady_clock::duration limit = kCategorySearchLimit);

// Twitch, YouTube and Kick in that order, each only when it has a connector,
// asked side by side; never fails (a failing platform is a note).
[[nodiscard]] async::Task<std::vector<PlatformCategory>> categories_everywhere(const Engine& engine, std::string name);

}  // namespace corvalith::engine
