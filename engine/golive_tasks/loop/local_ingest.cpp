/*
 * Opens, runs and replaces the local RTMP server whose routes feed the main, vertical and light
 * hubs. Binding and running are separate steps: bind_local_ingest hands back a server that accepts
 * nobody yet, and run_local_ingest moves it into an accept loop whose stop sender is kept in the
 * go-live state. A restart goes through both again with a new key, after the old loop has ended.
 */
#include "engine/golive_tasks/loop/local_ingest.hpp"

#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};
constexpr std::uint16_t kDefaultIngestPort = 1935;

// The running accept loop taken out of the state, stopped and waited for.
async::Task<void> stop_local_ingest(GoLiveState& state) {
  // Taking the task out of the slot in one step means that a second caller finds it empty and
  // returns at once.
  auto running =
      state.ingest_task.update([](std::optional<IngestTask>& slot) { return std::exchange(slot, std::nullopt); });
  if (!running) co_return;
  running->shutdown.send(true);
  // The accept loop owns the server, so the wait lasts until the old listener is done with its
  // port and the same port can be bound again.
  auto waiting = wait_golive_task(GoLiveTask{running->accept_loop});
  co_await std::move(waiting);
}

}  // namespace

std::expected<golive::IngestServer, std::error_code> bind_local_ingest(EngineRef engine, std::uint16_t port,
                                                                       const std::string& key) {
  GoLiveState& state = engine->golive();
  auto main_hub = get_or_create_hub(state, std::string(kMainHub), false);
  auto vertical_hub = get_or_create_hub(state, std::string(kVerticalHub), true);
  auto light_hub = get_or_create_hub(state, std::string(kLightHub), false);
  auto server = golive::bind_ingest_server(engine->executor(), port, key, main_hub);
  // A wanted port that can't be bound gives way to port 0, where the system picks a free one. When
  // 0 was asked for in the first place, a second try would be the same call, so it is left out.
  if (!server && port != 0) server = golive::bind_ingest_server(engine->executor(), 0, key, main_hub);
  if (!server) return std::unexpected(server.error());
  // The suffix chooses the hub: with the key "abc", a publisher using "abcv" feeds the vertical
  // hub and "abcl" the light one, while plain "abc" goes to the hub given at the bind.
  golive::add_ingest_route(*server, key + "v", vertical_hub);
  golive::add_ingest_route(*server, key + "l", light_hub);
  return server;
}

bool run_local_ingest(EngineRef engine, golive::IngestServer server) {
  GoLiveState& state = engine->golive();
  auto [stop_tx, stop_rx] = async::watch(false);
  auto accept = async::spawn_abortable(engine->executor(), "golive ingest",
                                       golive::ingest_accept_loop(std::move(server), std::move(stop_rx)));
  // The previous sender, if any, goes after the lock: its accept loop ends.
  std::optional<IngestTask> previous;
  // closed is read inside the update, so the check and the storing of the new task are one step
  // under the slot's lock.
  const bool late = state.ingest_task.update([&](std::optional<IngestTask>& slot) {
    if (state.closed.load()) return true;
    previous = std::exchange(slot, IngestTask{std::move(stop_tx), accept});
    return false;
  });
  previous.reset();
  // The loop was spawned before the check, so a refused one is already running and has to be
  // aborted here.
  if (late) accept.abort();
  return !late;
}

std::uint16_t ingest_port_of(std::optional<std::string_view> address) {
  if (!address) return kDefaultIngestPort;
  const auto target = golive::parse_rtmp_server_url(*address);
  return target ? target->port : kDefaultIngestPort;
}

async::Task<EngineResult<void>> restart_local_ingest(EngineRef engine, std::uint16_t port) {
  GoLiveState& state = engine->golive();
  auto waiting = state.obs_setup_gate.acquire();
  auto permit = co_await std::move(waiting);
  // The stored key has to go first, or load_or_create_ingest_key would load it again instead of
  // making a new one. If the removal fails, the running server is left alone with its old key.
  if (auto removed = engine->secrets().remove(kIngestKeyEntry); !removed) {
    co_return std::unexpected(EngineError::unavailable(store::to_text(removed.error())));
  }
  auto key = load_or_create_ingest_key(*engine);
  if (!key) co_return std::unexpected(std::move(key.error()));
  auto stopping = stop_local_ingest(state);
  co_await std::move(stopping);
  auto server = bind_local_ingest(engine, port, *key);
  if (!server) {
    co_return std::unexpected(
        EngineError::unavailable("the local server couldn't restart: " + server.error().message()));
  }
  // The address comes from the listener and not from `port`, since the bind may have fallen back
  // to another port.
  state.ingest_address.set(golive::ingest_rtmp_url(server->listener));
  run_local_ingest(engine, std::move(*server));
  base::log_info(kLog, "Go live: a new local stream key");
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
