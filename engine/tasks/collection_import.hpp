// Bringing one of the scene collections that OBS or Streamlabs keeps on this
// computer into the Studio's library, by the id the host's listing shows for it.
// The import replaces the open collection, so it runs inside a library change and
// in a task of its own: once started it ends, whoever still waits for it.
//
//   auto imported = co_await import_scene_collection(engine, CollectionSource::Obs, "Main Show");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

enum class CollectionSource : std::uint8_t { Obs, Streamlabs };

// "id: one of OBS's scene collections, as listed." (or Streamlabs').
[[nodiscard]] std::string collection_id_rule(CollectionSource source);
// The id's check of both previews and imports: the invalid error of the rule.
[[nodiscard]] EngineResult<void> check_collection_id(CollectionSource source, std::string_view id);

// Whether the listing is an array holding an object whose "id" is the text `id`,
// byte for byte; elements of any other shape are passed over.
[[nodiscard]] bool listing_holds(const json::Value& listing, std::string_view id);

// 404 "studio_no_obs_collection" for an id the listing doesn't hold.
[[nodiscard]] EngineError collection_not_listed(CollectionSource source, std::string_view id);

// The host's import answer unchanged, or the first refusal.
[[nodiscard]] async::Task<EngineResult<json::Value>> import_scene_collection(EngineRef engine, CollectionSource source,
                                                                             std::string id);

}  // namespace corvalith::engine
