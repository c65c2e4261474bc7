/*
 * Carries recording, source recording, chapter, replay buffer and preview requests to the Studio
 * host as coroutines, each answering with the host's result or an EngineError. Names are checked
 * before a lock or the host is touched, so a bad one fails at once. Turning an output on takes a
 * lock from a LockChain that lives until the coroutine ends, so the host call runs under it. The
 * replay buffer and the recording of one source also publish the update status after a success.
 */
#include "engine/studio_host/outputs/studio_recording.hpp"

#include <cstddef>
#include <utility>

#include "base/text/utf8.hpp"
#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/updates/update_state.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

// Walks the name one decoded character at a time, so the limit counts characters, not bytes: 100
// two-byte letters fill 200 bytes and pass, while a 101st character refuses the name. An empty
// name never enters the loop and is allowed.
bool chapter_name_allowed(std::string_view name) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < name.size();) {
    const auto step = base::decode_utf8(name, at);
    // Refuses both control ranges: tab (0x09) and 0x85 fail, while a space (0x20) and 0xA0 pass.
    if (step.scalar < 0x20 || (step.scalar >= 0x7F && step.scalar <= 0x9F)) return false;
    if (++count > 100) return false;
    at += step.size;
  }
  return true;
}

async::Task<EngineResult<json::Value>> studio_set_recording(const Engine& engine, bool on) {
  // Before any lock: a missing Studio never waits.
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  if (!on) co_return from_host(co_await (*host)->set_recording(false));
  // A stop is never held up; a start waits behind stream starts and library switches.
  studio::LockChain locks(engine.studio_locks());
  co_await locks.take(studio::StudioLock::StudioSwitch);
  // Both checks come after the wait for the lock: a benchmark or an update may have begun
  // meanwhile, and an answer from before the wait would be stale.
  if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
  if (auto free = refuse_while_updating(engine); !free) co_return std::unexpected(std::move(free.error()));
  co_return from_host(co_await (*host)->set_recording(true));
}

// An empty chapter name asks for a number, but an empty source name points at nothing, so the
// emptiness test is added here.
bool record_source_name_allowed(std::string_view name) { return !name.empty() && chapter_name_allowed(name); }

// `source` is taken by value so that the coroutine owns the text across its waits; it is moved to
// the host at the end.
async::Task<EngineResult<json::Value>> studio_record_source(Engine& engine, std::string source, bool on) {
  if (!record_source_name_allowed(source)) co_return std::unexpected(EngineError::invalid(std::string(kRecordSourceNameRule)));
  studio::LockChain locks(engine.studio_locks());
  if (on) co_await locks.take(studio::StudioLock::Outputs);
  // Looked up after the wait, so the host used is the one present once the lock is held.
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto recorded = co_await (*host)->record_source(std::move(source), on);
  if (!recorded) co_return std::unexpected(describe_studio_error(std::move(recorded.error())));
  // Reached only after a success; a failed request returns above and publishes nothing.
  publish_update_status(engine);
  co_return std::move(*recorded);
}

async::Task<EngineResult<void>> studio_set_recording_paused(const Engine& engine, bool paused) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto set = co_await (*host)->set_recording_paused(paused);
  if (!set) co_return std::unexpected(describe_studio_error(std::move(set.error())));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> studio_split_recording(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto split = co_await (*host)->split_recording_file();
  if (!split) co_return std::unexpected(describe_studio_error(std::move(split.error())));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> studio_add_record_chapter(const Engine& engine, std::string name) {
  if (!chapter_name_allowed(name)) co_return std::unexpected(EngineError::invalid(std::string(kChapterNameRule)));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto added = co_await (*host)->add_chapter(std::move(name));
  if (!added) co_return std::unexpected(describe_studio_error(std::move(added.error())));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<json::Value>> studio_save_replay(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  co_return from_host(co_await (*host)->save_replay_buffer());
}

// Turning off skips the lock and both refusal checks, so a running buffer can be stopped during a
// benchmark or an update.
async::Task<EngineResult<json::Value>> studio_set_replay_buffer(const Engine& engine, bool on) {
  studio::LockChain locks(engine.studio_locks());
  if (on) {
    co_await locks.take(studio::StudioLock::StudioSwitch);
    if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
    if (auto free = refuse_while_updating(engine); !free) co_return std::unexpected(std::move(free.error()));
  }
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto answer = co_await (*host)->set_replay_buffer(on);
  if (!answer) co_return std::unexpected(describe_studio_error(std::move(answer.error())));
  // Gives up this coroutine's share of the host before the update status is published.
  host->reset();
  // Whether an update may restart now follows the outputs that run.
  publish_update_status(engine);
  co_return std::move(*answer);
}

async::Task<EngineResult<bool>> studio_preview_paused(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  co_return from_host(co_await (*host)->preview_paused());
}

// The flag returned comes from a second question to the host, not from `paused`. A failed change
// returns its error before that question is asked.
async::Task<EngineResult<bool>> studio_set_preview_paused(const Engine& engine, bool paused) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto set = co_await (*host)->set_preview_paused(paused);
  if (!set) co_return std::unexpected(describe_studio_error(std::move(set.error())));
  // A read-back that fails is no failure of the change: it reports no pause.
  auto read = co_await (*host)->preview_paused();
  co_return read.value_or(false);
}

}  // namespace corvalith::engine
