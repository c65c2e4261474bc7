/*
 * Imports a listed scene collection in a spawned task and hands the answer back over a one-shot
 * channel. The id is checked twice: for its form before anything starts, and against the host's
 * current listing once the library change has begun. import_collection_task wraps the host calls
 * in two locks, then finishes the change after both are released. Refusals travel back as ordinary
 * results, and a channel that closes empty becomes an internal error.
 */
#include "engine/tasks/collection_import.hpp"

#include <memory>
#include <utility>

#include "base/async/oneshot.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/golive_tasks/loop/library_change_end.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "studio/importers/collection_files.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::studio_host"};
constexpr std::string_view kPickFromList = "Pick one from the list.";

// Inside the library change: the host, its listing, the import.
async::Task<EngineResult<json::Value>> listed_import(EngineRef engine, CollectionSource source, std::string id) {
  auto host = studio_host_or_unavailable(*engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  const bool obs = source == CollectionSource::Obs;
  // Each task is named before its wait: g++ 12 mishandles temporaries in a
  // full expression that also suspends.
  auto listing_task = obs ? (*host)->obs_collections() : (*host)->streamlabs_collections();
  auto listing = from_host(co_await std::move(listing_task));
  if (!listing) co_return std::unexpected(std::move(listing.error()));
  // A well-formed id can still be missing from the list, for instance when the collection was
  // removed after the caller saw it. Nothing is imported then.
  if (!listing_holds(*listing, id)) co_return std::unexpected(collection_not_listed(source, id));
  auto import_task = obs ? (*host)->import_obs_collection(id) : (*host)->import_streamlabs_collection(id);
  auto imported = from_host(co_await std::move(import_task));
  co_return imported;
}

// The change lock is taken first and begin_library_change comes second, so the host is listed and
// asked to import while both are held. They are given back in the opposite order.
async::Task<EngineResult<json::Value>> import_collection_task(EngineRef engine, CollectionSource source,
                                                              std::string id) {
  // Held through a pointer so that it can be released before the function ends.
  auto change = std::make_unique<studio::LockChain>(engine->studio_locks());
  co_await change->take(studio::StudioLock::StudioChange);
  auto held = co_await begin_library_change(*engine, "collections", true);
  if (!held) co_return std::unexpected(std::move(held.error()));

  auto importing = listed_import(engine, source, std::move(id));
  auto imported = co_await std::move(importing);
  // The switch lock goes before the change lock, both before the way out.
  held->reset();
  change.reset();
  // A refused import goes back at this point, with both locks already released, and skips the
  // finishing step, which reports a switch.
  if (!imported) co_return imported;
  auto finishing = finish_library_change(engine, {.switched = true, .studio_present = true});
  co_await std::move(finishing);
  co_return imported;
}

// The task of its own: a caller that stopped waiting drops the answer; the
// import stands.
async::Task<void> answer_import(EngineRef engine, CollectionSource source, std::string id,
                                async::OneShotSender<EngineResult<json::Value>> tx) {
  auto importing = import_collection_task(std::move(engine), source, std::move(id));
  auto done = co_await std::move(importing);
  (void)tx.send(std::move(done));
}

}  // namespace

std::string collection_id_rule(CollectionSource source) {
  return source == CollectionSource::Obs ? "id: one of OBS's scene collections, as listed."
                                         : "id: one of Streamlabs' scene collections, as listed.";
}

EngineResult<void> check_collection_id(CollectionSource source, std::string_view id) {
  if (studio::is_valid_collection_id(id)) return {};
  return std::unexpected(EngineError::invalid(collection_id_rule(source)));
}

// The key is looked for before it is read and its type tested before the text is taken, so an
// entry without a text id can't end the search early.
bool listing_holds(const json::Value& listing, std::string_view id) {
  if (!listing.is_array()) return false;
  for (const auto& entry : listing) {
    if (!entry.is_object() || !entry.contains("id")) continue;
    const auto& listed = entry["id"];
    if (listed.is_string() && listed.get_ref<const std::string&>() == id) return true;
  }
  return false;
}

// Both sources share the one error code, and just the OBS message names the id.
EngineError collection_not_listed(CollectionSource source, std::string_view id) {
  std::string message = source == CollectionSource::Obs
                            ? "OBS has no scene collection \"" + std::string(id) + "\"."
                            : std::string("Streamlabs has no such scene collection.");
  return {EngineError::NotFoundRecord{"studio_no_obs_collection", std::move(message), std::string(kPickFromList)}};
}

async::Task<EngineResult<json::Value>> import_scene_collection(EngineRef engine, CollectionSource source,
                                                               std::string id) {
  if (auto checked = check_collection_id(source, id); !checked) co_return std::unexpected(std::move(checked.error()));
  auto [tx, rx] = async::oneshot<EngineResult<json::Value>>();
  // Read before the spawn because the order in which a call's arguments are evaluated isn't fixed:
  // engine could already be moved from when its executor is asked for.
  const auto executor = engine->executor();
  async::spawn(executor, "scene collection import", answer_import(std::move(engine), source, std::move(id), std::move(tx)));
  auto answer = co_await rx.recv();
  // No value means that the sender went away without sending. An import that failed does arrive as
  // a value, with its own error inside.
  if (!answer) {
    const std::string failure = "Collection import failed: the import task ended without an answer";
    base::log_error(kLog, "internal error cause={}", failure);
    co_return std::unexpected(EngineError::internal(failure));
  }
  co_return std::move(*answer);
}

}  // namespace corvalith::engine
