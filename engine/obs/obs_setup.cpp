/*
 * Repoints an external OBS, or the vertical plug-in inside it, at the local ingest and later puts
 * the earlier target back. The four public coroutines take the same set-up gate first and hold the
 * permit to their end, so their reads, saves and writes don't interleave. The pointing pair gets
 * the ingest address, opens OBS, refuses while it streams, saves the earlier target where needed
 * and only then writes the new one. The restoring pair works from that saved entry and removes it
 * once OBS has taken the write. Success is answered with a status read over the same connection.
 */
#include "engine/obs/obs_setup.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/whole_file.hpp"
#include "engine/action_error.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/obs/obs_setup_status.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/obs_error_record.hpp"
#include "golive/saved_targets.hpp"
#include "obs/aitum/aitum_vertical.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stream_service.hpp"
#include "obs/files/obs_config_files.hpp"
#include "obs/payload/obs_payloads.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

EngineError obs_streaming() {
  return EngineError::action(action_error_unprocessable(
      "obs_streaming", "OBS is streaming right now.",
      "Stop the stream in OBS first; Corvalith changes this between streams."));
}

// Carries the same code as obs_streaming(), so a caller that must tell the two streams apart has
// only the message and the hint to go by.
EngineError vertical_streaming() {
  return EngineError::action(action_error_unprocessable(
      "obs_streaming", "OBS's vertical canvas is streaming right now.",
      "Stop the vertical stream in OBS first; Corvalith changes this between streams."));
}

EngineError secret_store_failed(const store::KeychainError& e) { return EngineError::unavailable(store::to_text(e)); }

EngineError obs_unavailable(const obs::ObsError& e) { return EngineError::unavailable(obs::obs_error_text(e)); }

// OBS says whether it streams; a failed question ends the change.
async::Task<EngineResult<void>> refuse_while_streaming(const obs::ObsClient& client) {
  auto asking = obs::obs_stream_status(client);
  auto active = co_await std::move(asking);
  if (!active) co_return std::unexpected(obs_engine_error(std::move(active.error())));
  if (*active) co_return std::unexpected(obs_streaming());
  co_return EngineResult<void>{};
}

// A service OBS takes of a type other than `kind`, holding nothing of the user's.
obs::StreamService other_service_than(std::string_view kind) {
  // Whatever comes in, the result has a different type: "rtmp_custom" gives "rtmp_common", and any
  // other type, "rtmp_common" included, gives "rtmp_custom" with a loopback server.
  if (kind == "rtmp_custom") return {"rtmp_common", json::Value{{"service", "Twitch"}, {"server", "auto"}}};
  return {"rtmp_custom", json::Value{{"server", "rtmp://127.0.0.1/live"}}};
}

// A missing key, or one that isn't a string, counts as a different key, so point_obs_at_ingest
// writes the service again instead of leaving it as it is.
bool has_key(const obs::StreamService& service, std::string_view key) {
  if (!service.settings.is_object()) return false;
  const auto it = service.settings.find("key");
  return it != service.settings.end() && it->is_string() && it->get_ref<const std::string&>() == key;
}

// The first of the plug-in's settings files that names a stream output.
std::optional<obs::VerticalStreamTarget> read_vertical_output(const std::vector<std::filesystem::path>& ws_files) {
  // Each step that fails moves on to the next candidate: no path for it, a file that can't be
  // read, or one that names no stream output. The order of the candidates therefore decides which
  // target wins when several files name one.
  for (const auto& ws : ws_files) {
    const auto path = obs::vertical_canvas_config_path(ws);
    if (!path) continue;
    auto bytes = base::read_whole_file(*path, obs::kPluginConfigLimit);
    if (!bytes) continue;
    if (auto target = obs::vertical_canvas_stream_target(*bytes)) return target;
  }
  return std::nullopt;
}

}  // namespace

async::Task<EngineResult<golive::ObsSetupStatus>> point_obs_at_ingest(EngineRef engine) {
  auto waiting = engine->golive().obs_setup_gate.acquire();
  auto permit = co_await std::move(waiting);
  // The address comes before the connection: without an ingest to point at, OBS isn't contacted at
  // all.
  auto addressing = golive_ingest_url(engine);
  auto ingest = co_await std::move(addressing);
  if (!ingest) co_return std::unexpected(std::move(ingest.error()));
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  auto checking = refuse_while_streaming(*client);
  if (auto idle = co_await std::move(checking); !idle) co_return std::unexpected(std::move(idle.error()));

  auto reading = obs::obs_get_stream_service(*client);
  auto service = co_await std::move(reading);
  if (!service) co_return std::unexpected(obs_engine_error(std::move(service.error())));
  // Server and key are compared apart because they decide different things. Another server means
  // the service is saved and then overwritten. The same server with an old key means it is
  // overwritten but not saved, since it is already ours. When both match, nothing is written and
  // only the status is read.
  const bool same_server = obs::is_custom_rtmp_server(*service, ingest->address);
  const bool same_key = has_key(*service, ingest->key);
  if (!same_server) {
    // The save has to succeed before OBS is touched; after the write below, the earlier service
    // could no longer be read back from OBS.
    if (auto kept = engine->secrets().set(golive::kObsBeforeEntry, json::to_text(*service)); !kept) {
      co_return std::unexpected(secret_store_failed(kept.error()));
    }
  }
  if (!same_server || !same_key) {
    const auto ours = obs::custom_rtmp_service_settings(ingest->address, ingest->key);
    auto writing = obs::obs_set_stream_service(*client, ours);
    if (auto set = co_await std::move(writing); !set) co_return std::unexpected(obs_engine_error(std::move(set.error())));
    base::log_info(kLog, "Go live: OBS now streams to Corvalith");
  }
  auto viewing = obs_setup_status_on(engine, *client, ingest->address);
  co_return co_await std::move(viewing);
}

async::Task<EngineResult<golive::ObsSetupStatus>> restore_obs_service(EngineRef engine) {
  auto waiting = engine->golive().obs_setup_gate.acquire();
  auto permit = co_await std::move(waiting);
  // The result has two layers: an error means the store itself failed and is reported as such,
  // while an empty optional means there is no entry. An entry that can't be parsed leaves `kept`
  // empty too, and so ends in the same answer as no entry.
  auto text = engine->secrets().get(golive::kObsBeforeEntry);
  if (!text) co_return std::unexpected(secret_store_failed(text.error()));
  std::optional<golive::StreamService> kept;
  if (*text) {
    if (auto read = golive::stream_service_from_json(**text)) kept = std::move(*read);
  }
  if (!kept) {
    co_return std::unexpected(EngineError::action(action_error_unprocessable(
        "golive_nothing_saved", "There's no earlier OBS setting to put back.",
        "Set OBS's stream in OBS, Settings, Stream.")));
  }
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  auto checking = refuse_while_streaming(*client);
  if (auto idle = co_await std::move(checking); !idle) co_return std::unexpected(std::move(idle.error()));
  // OBS merges settings into a service of the same type, which would keep the
  // members ours had and the user's lacks (the ingest key among them): a
  // service of another type in between makes OBS build the kept one afresh.
  auto reading = obs::obs_get_stream_service(*client);
  // With "rtmp_custom" kept and "rtmp_custom" in OBS, "rtmp_common" is written first; with
  // "rtmp_common" kept and "rtmp_custom" in OBS, the types already differ and the single write
  // below is enough.
  if (auto now = co_await std::move(reading); now && now->kind == kept->kind) {
    const auto between = other_service_than(kept->kind);
    auto clearing = obs::obs_set_stream_service(*client, between);
    if (auto set = co_await std::move(clearing); !set) {
      co_return std::unexpected(obs_engine_error(std::move(set.error())));
    }
  }
  // A failure here returns before the entry is removed, so the restore can be run again. If OBS
  // was left with the in-between service, the next run finds a different type there and writes the
  // kept one directly.
  auto writing = obs::obs_set_stream_service(*client, *kept);
  if (auto set = co_await std::move(writing); !set) co_return std::unexpected(obs_engine_error(std::move(set.error())));
  // A removal that fails leaves the entry; the next restore writes the same again.
  (void)engine->secrets().remove(golive::kObsBeforeEntry);
  base::log_info(kLog, "Go live: OBS's own stream setting is back");
  auto viewing = obs_setup_status_on(engine, *client, engine->golive().ingest_address.get());
  co_return co_await std::move(viewing);
}

async::Task<EngineResult<std::optional<golive::VerticalSetupStatus>>> point_aitum_vertical_at_ingest(
    EngineRef engine) {
  auto waiting = engine->golive().obs_setup_gate.acquire();
  auto permit = co_await std::move(waiting);
  auto addressing = golive_vertical_ingest_url(engine);
  auto ingest = co_await std::move(addressing);
  if (!ingest) co_return std::unexpected(std::move(ingest.error()));
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  auto asking = obs::aitum_vertical_status(*client);
  const auto streaming = co_await std::move(asking);
  // An empty optional means the plug-in gave no answer, which is taken as not installed; a false
  // inside it means installed and idle. The two must not be folded together.
  if (!streaming) {
    co_return std::unexpected(EngineError::action(action_error_unprocessable(
        "aitum_vertical_missing", "OBS doesn't have Aitum Vertical.",
        "Install Aitum Vertical in OBS (" + std::string(kAitumVerticalSite) +
            "), or use \"Cut it from your stream\".")));
  }
  if (*streaming) co_return std::unexpected(vertical_streaming());

  // The current target is read from the plug-in's settings files, on the blocking runner because
  // that is disk work. The lambda owns its list of files, so it refers to nothing in this
  // coroutine.
  auto read = [files = obs_config_candidates(*engine)] { return read_vertical_output(files); };
  auto reading = run_blocking(std::move(read));
  auto output = co_await std::move(reading);
  // Both layers are checked: the blocking job may have failed, or it ran and no file named an
  // output. Either way there is no known target to save, so nothing is changed.
  if (!output || !*output) {
    co_return std::unexpected(EngineError::action(action_error_unprocessable(
        "aitum_vertical_no_output", "Aitum Vertical has no stream output yet.",
        "In OBS, open the vertical dock's settings, add a stream output (any server), then try again.")));
  }
  // Only the first set-up saves a target. On a second run the plug-in already holds the ingest's
  // address, and saving that would lose the user's own; an entry that can't be parsed counts as
  // none and is replaced.
  if (!vertical_before_view(*engine)) {
    // Already aimed here: nothing of the user's own to put back later.
    golive::VerticalBefore before;
    // When the server is already the ingest, `before` stays empty and is stored all the same: the
    // entry's presence makes vertical_setup_view report that it points here, and its empty server
    // makes restore_aitum_vertical refuse.
    if ((**output).server != ingest->address) before = {(**output).server, (**output).key};
    if (auto kept = engine->secrets().set(golive::kVerticalBeforeEntry, golive::vertical_before_to_json(before));
        !kept) {
      co_return std::unexpected(secret_store_failed(kept.error()));
    }
  }
  auto pointing = obs::aitum_vertical_set_stream(*client, ingest->address, ingest->key);
  if (auto set = co_await std::move(pointing); !set) co_return std::unexpected(obs_unavailable(set.error()));
  base::log_info(kLog, "Go live: Aitum Vertical now streams to Corvalith");
  auto viewing = vertical_setup_view(*engine, *client);
  co_return co_await std::move(viewing);
}

async::Task<EngineResult<std::optional<golive::VerticalSetupStatus>>> restore_aitum_vertical(EngineRef engine) {
  auto waiting = engine->golive().obs_setup_gate.acquire();
  auto permit = co_await std::move(waiting);
  const auto before = vertical_before_view(*engine);
  // An entry with an empty server is the marker left by a set-up that found the plug-in already
  // aimed at the ingest, so it holds nothing to write back.
  if (!before || before->server.empty()) {
    co_return std::unexpected(EngineError::action(action_error_unprocessable(
        "golive_nothing_saved", "There's no earlier Aitum Vertical setting to put back.",
        "Set its stream in OBS, in the vertical dock's settings.")));
  }
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  // No answer doesn't stop it: the change itself then says what failed.
  auto asking = obs::aitum_vertical_status(*client);
  const auto streaming = co_await std::move(asking);
  if (streaming && *streaming) co_return std::unexpected(vertical_streaming());
  auto pointing = obs::aitum_vertical_set_stream(*client, before->server, before->key);
  if (auto set = co_await std::move(pointing); !set) co_return std::unexpected(obs_unavailable(set.error()));
  (void)engine->secrets().remove(golive::kVerticalBeforeEntry);
  base::log_info(kLog, "Go live: Aitum Vertical's own setting is back");
  // This comes after the entry's removal because the view derives `points_here` from that entry,
  // not from the plug-in.
  auto viewing = vertical_setup_view(*engine, *client);
  co_return co_await std::move(viewing);
}

}  // namespace corvalith::engine
