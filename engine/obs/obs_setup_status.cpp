/*
 * Gathers the state of an external OBS into one status value. read_obs_setup_status opens a
 * connection and passes it to obs_setup_status_on, which asks OBS, the secret store and the
 * plug-ins' settings files one after another. Each helper turns its failures into an absent value,
 * so one missing part doesn't keep the others from being filled in. The set-up code also uses
 * these helpers to answer after a change and to look up the kept vertical target.
 */
#include "engine/obs/obs_setup_status.hpp"

#include <filesystem>
#include <utility>

#include "base/json/value.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "golive/aitum_multistream_outputs.hpp"
#include "golive/external_obs_labels.hpp"
#include "golive/multistream_config.hpp"
#include "obs/aitum/aitum_vertical.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stream_service.hpp"
#include "obs/files/obs_config_files.hpp"
#include "obs/payload/obs_payloads.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

// A store that fails and an entry that doesn't exist look the same to callers. restore_obs_service
// reads the store directly because it has to report the difference.
std::optional<std::string> saved_text(const Engine& engine, std::string_view entry) {
  auto text = engine.secrets().get(entry);
  if (!text || !*text) return std::nullopt;
  return std::move(**text);
}

// A failed request, an answer of another shape and a missing name all come out as an empty string,
// so the caller goes on without a special case.
async::Task<std::string> current_profile(const obs::ObsClient& client) {
  auto asking = client.request("GetProfileList");
  auto answer = co_await std::move(asking);
  if (!answer || !answer->is_object()) co_return std::string();
  const auto it = answer->find("currentProfileName");
  co_return it != answer->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<golive::VerticalBefore> vertical_before_view(const Engine& engine) {
  auto text = saved_text(engine, golive::kVerticalBeforeEntry);
  if (!text) return std::nullopt;
  auto before = golive::vertical_before_from_json(*text);
  if (!before) return std::nullopt;
  return std::move(*before);
}

// Only the label made from the saved service leaves this function, such as "a custom server"; the
// settings, which may hold a stream key, stay here.
std::optional<std::string> obs_before_label(const Engine& engine) {
  auto text = saved_text(engine, golive::kObsBeforeEntry);
  if (!text) return std::nullopt;
  auto service = golive::stream_service_from_json(*text);
  if (!service) return std::nullopt;
  return golive::obs_stream_service_label(*service);
}

// Joins three sources: the settings files for the current profile, the output names from the
// plug-in, and OBS's own output list for what is live. The files may be missing as long as the
// plug-in answers, but the output list is always required.
async::Task<std::optional<std::vector<golive::AitumOutput>>> read_aitum_multistream_outputs(
    EngineRef engine, const obs::ObsClient& client) {
  auto profiling = current_profile(client);
  std::string profile = co_await std::move(profiling);

  std::vector<std::filesystem::path> files;
  for (const auto& ws : obs_config_candidates(*engine)) {
    if (auto path = obs::aitum_multistream_config_path(ws)) files.push_back(std::move(*path));
  }
  // The list and the profile name are moved into the lambda, so the job owns what it reads while
  // it runs on the blocking runner.
  auto read = [files = std::move(files), profile = std::move(profile)] {
    return golive::read_multistream_config(files, profile);
  };
  auto reading = run_blocking(std::move(read));
  auto read_config = co_await std::move(reading);
  std::vector<golive::MultistreamOutput> config;
  // A failed job or an unreadable config leaves the list empty rather than ending the read, as the
  // plug-in may still give the names.
  if (read_config && *read_config) config = std::move(**read_config);

  json::Value no_data = json::Value::object();
  auto vendor = client.vendor_request(golive::kAitumMultistreamVendor, "get_outputs", std::move(no_data));
  auto answer = co_await std::move(vendor);
  std::optional<std::vector<std::string>> names;
  if (answer) names = golive::aitum_vendor_output_names(*answer);
  // An answer the names can't be read from is treated like no answer. With outputs "A" and "B" in
  // the settings file, the names become "A" and "B"; with none there, nothing can be told.
  if (!names) {
    // The plug-in didn't answer: its settings file still tells what it streams to.
    if (config.empty()) co_return std::nullopt;
    names.emplace();
    for (const auto& c : config) names->push_back(c.name);
  }

  auto listing = client.request("GetOutputList");
  auto outputs = co_await std::move(listing);
  if (!outputs) co_return std::nullopt;
  auto live = golive::aitum_live_outputs(*outputs);
  if (!live) co_return std::nullopt;
  co_return golive::aitum_outputs(*names, config, *live);
}

async::Task<std::optional<golive::VerticalSetupStatus>> vertical_setup_view(const Engine& engine,
                                                                            const obs::ObsClient& client) {
  auto asking = obs::aitum_vertical_status(client);
  const auto streaming = co_await std::move(asking);
  if (!streaming) co_return std::nullopt;
  golive::VerticalSetupStatus out{.streaming = *streaming};
  // A kept entry means a set-up has run and not been undone, and that alone sets `points_here`;
  // the plug-in is asked only whether it streams.
  if (auto before = vertical_before_view(engine)) {
    out.points_here = true;
    out.before = obs::url_host(before->server);
  }
  co_return out;
}

async::Task<golive::ObsSetupStatus> obs_setup_status_on(EngineRef engine, const obs::ObsClient& client,
                                                        std::optional<std::string> ingest_address) {
  golive::ObsSetupStatus out{.connected = true, .before = obs_before_label(*engine)};
  auto asking = obs::obs_get_stream_service(client);
  auto service = co_await std::move(asking);
  auto checking = obs::obs_stream_status(client);
  auto active = co_await std::move(checking);
  out.streaming = active && *active;
  // This needs a running ingest, a service that could be read and a matching server. The key isn't
  // part of the test; point_obs_at_ingest compares it separately.
  out.points_here = ingest_address && service && obs::is_custom_rtmp_server(*service, *ingest_address);
  auto listing = read_aitum_multistream_outputs(engine, client);
  out.aitum = co_await std::move(listing);
  auto vertical = vertical_setup_view(*engine, client);
  out.vertical = co_await std::move(vertical);
  co_return out;
}

async::Task<golive::ObsSetupStatus> read_obs_setup_status(EngineRef engine,
                                                          std::optional<std::string> ingest_address) {
  // The saved label is read first: it shows even while OBS is away.
  golive::ObsSetupStatus unreached{.before = obs_before_label(*engine)};
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return unreached;
  // The task borrows the client by reference, so it is awaited here, while this coroutine still
  // owns the connection.
  auto reading = obs_setup_status_on(engine, *client, std::move(ingest_address));
  co_return co_await std::move(reading);
}

}  // namespace corvalith::engine
