/*
 * Asks platforms for stream categories through the connectors the engine holds. One function
 * passes on a single platform's hits, or its error, under a time limit; the other builds one
 * lookup per connected platform and joins them, so the reply follows the order in which the
 * lookups were built.
 */
#include "engine/streaminfo/category_search.hpp"

#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/join_all.hpp"
#include "engine/accounts/connectors.hpp"

namespace corvalith::engine {

async::Task<std::expected<std::vector<connector::CategoryMatch>, core::ConnectorError>> search_platform_categories(
    const Engine& engine, core::Platform platform, std::string query, std::chrono::steady_clock::duration limit) {
  auto held = engine.connectors().connector_for(platform);
  if (!held) co_return std::unexpected(core::ConnectorError::NotConnected{platform});
  // Past the limit the search is dropped, its request with it.
  auto search = async::with_timeout(held->search_categories(std::move(query)), limit);
  auto hits = co_await std::move(search);
  // An empty `hits` means the time ran out; an error of the connector's own sits one layer deeper
  // and leaves through the next line.
  if (!hits) co_return std::unexpected(core::ConnectorError::Unreachable{platform, "it took too long to answer"});
  co_return std::move(*hits);
}

async::Task<std::vector<PlatformCategory>> categories_everywhere(const Engine& engine, std::string name) {
  std::vector<async::Task<PlatformCategory>> lookups;
  for (const auto platform : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
    auto held = engine.connectors().connector_for(platform);
    if (held) lookups.push_back(find_platform_category(platform, std::move(held), name));
  }
  auto asking = async::join_all(std::move(lookups));
  co_return co_await std::move(asking);
}

}  // namespace corvalith::engine
