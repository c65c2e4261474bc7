// One store operation as one job on the blocking pool, for the engine's
// features: a store failure comes back as the store's error, a job that threw
// or never ran as an internal error.
//
//   auto job = run_store_task(engine, [](store::Database& db) { return store::list_goals(db); });
//   auto goals = co_await std::move(job);
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/async/blocking.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/db/sqlite.hpp"

namespace corvalith::engine {

namespace detail {
template <class R>
struct StoreValue;
template <class T>
struct StoreValue<store::StoreResult<T>> {
  using type = T;
};
}  // namespace detail

template <class Op>
[[nodiscard]] auto run_store_task(Engine& engine, Op op)
    -> async::Task<EngineResult<typename detail::StoreValue<std::invoke_result_t<Op&, store::Database&>>::type>> {
  using T = typename detail::StoreValue<std::invoke_result_t<Op&, store::Database&>>::type;
  std::shared_ptr<store::Database> db = engine.store_handle();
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

}  // namespace corvalith::engine
