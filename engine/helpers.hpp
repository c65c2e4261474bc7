// Small services of the engine that many features share: the one wall clock,
// the state lock, one store operation as one blocking job, the transcripts
// folder and two orderings.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/semaphore.hpp"
#include "base/json/value_fwd.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// Whole Unix milliseconds, truncated; 0 for any time before 1970. The one clock
// of every stored timestamp.
std::int64_t now_unix_ms();
std::int64_t unix_ms_at(std::chrono::sys_time<std::chrono::milliseconds> t);

// Waits, in arrival order, for the engine's one state lock.
inline async::Task<async::MutexGuard> lock_engine_state(Engine& engine) {
  auto locking = engine.state_lock.lock();
  co_return co_await std::move(locking);
}

namespace detail {
template <class R>
struct StoreValue;
template <class T>
struct StoreValue<store::StoreResult<T>> {
  using type = T;
};
}  // namespace detail

// Runs `op(Database&)`, which answers a StoreResult, as one job on the blocking
// pool: a store failure comes back as the store error, a job that threw or never
// ran as an internal error.
template <class Op>
auto run_store_task(Engine& engine, Op op)
    -> async::Task<EngineResult<typename detail::StoreValue<std::invoke_result_t<Op&, store::Database&>>::type>> {
  using T = typename detail::StoreValue<std::invoke_result_t<Op&, store::Database&>>::type;
  std::shared_ptr<store::Database> db = engine.store;
  auto job = async::spawn_blocking([db, op = std::move(op)]() mutable { return op(*db); });
  auto answer = co_await std::move(job);
  if (!answer) co_return std::unexpected(EngineError::internal(answer.error()));
  if (!*answer) co_return std::unexpected(EngineError::store(std::move(answer->error())));
  if constexpr (std::is_void_v<T>) {
    co_return EngineResult<void>{};
  } else {
    co_return EngineResult<T>(std::move(**answer));
  }
}

// The data folder's "transcripts" folder; nothing without a data folder.
std::optional<std::filesystem::path> transcripts_folder(const Engine& engine);

// "main", "vertical", "twitch_eb", any other name, "light"; then by bytes.
bool encode_group_before(std::string_view a, std::string_view b);

// Compares the ASCII-lowercased texts byte by byte, a common prefix first.
bool name_before_ignoring_case(std::string_view a, std::string_view b);

// The relay's answer when a tip page's own domain still needs its ownership
// proof: 409 with an object body whose "proof" is an object.
bool custom_domain_needs_proof(std::uint16_t status, const json::Value& body);

// {"type": "string", "format": "binary"}: a file upload in the API document.
json::Value binary_string_schema();

}  // namespace corvalith::engine
