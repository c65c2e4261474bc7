// run_blocking: the one way an engine operation runs blocking work (a store call,
// a file step) as a job on the blocking pool and waits for its one answer.
//
//   auto read = [](store::Database& db) { return store::list_goals(db); };
//   auto goals = co_await run_blocking(engine, std::move(read));   // EngineResult<std::vector<Goal>>
//
// The job owns what it captured; the database form holds one more reference to
// the shared handle and lets it go as soon as the call returns, before the answer
// is handed over. The answer maps once for every caller: a StoreError becomes the
// engine error's store variant with the same text, an EngineError stays as it is,
// a plain value is the value, and a job that threw or never ran becomes the
// internal variant ("internal error: task 7 panicked with message \"...\"").
#pragma once

#include <expected>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/async/blocking.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/db/database.hpp"

namespace corvalith::engine {

namespace detail {

template <class R>
struct JobAnswer {
  using value = R;
  static EngineResult<R> map(R&& r) { return EngineResult<R>(std::move(r)); }
};
template <>
struct JobAnswer<void> {
  using value = void;
};
template <class T>
struct JobAnswer<std::expected<T, store::StoreError>> {
  using value = T;
  static EngineResult<T> map(std::expected<T, store::StoreError>&& r) {
    if (!r) return std::unexpected(EngineError::store(std::move(r.error())));
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return EngineResult<T>(std::move(*r));
    }
  }
};
template <class T>
struct JobAnswer<std::expected<T, EngineError>> {
  using value = T;
  static EngineResult<T> map(std::expected<T, EngineError>&& r) { return std::move(r); }
};

template <class F>
using JobValue = typename JobAnswer<std::invoke_result_t<F&>>::value;

}  // namespace detail

template <class F>
  requires std::is_invocable_v<F&>
[[nodiscard]] async::Task<EngineResult<detail::JobValue<F>>> run_blocking(F job) {
  using R = std::invoke_result_t<F&>;
  auto spawned = async::spawn_blocking(std::move(job));
  auto answer = co_await std::move(spawned);
  if (!answer) co_return std::unexpected(EngineError::internal(answer.error()));
  if constexpr (std::is_void_v<R>) {
    co_return EngineResult<void>{};
  } else {
    co_return detail::JobAnswer<R>::map(std::move(*answer));
  }
}

// The store form: `op(store::Database&)` on a counted reference to `db`.
template <class Op>
  requires std::is_invocable_v<Op&, store::Database&>
[[nodiscard]] auto run_blocking(std::shared_ptr<store::Database> db, Op op) {
  auto job = [db = std::move(db), op = std::move(op)]() mutable {
    if constexpr (std::is_void_v<std::invoke_result_t<Op&, store::Database&>>) {
      op(*db);
      db.reset();
    } else {
      auto answer = op(*db);
      db.reset();
      return answer;
    }
  };
  return run_blocking(std::move(job));
}

template <class Op>
  requires std::is_invocable_v<Op&, store::Database&>
[[nodiscard]] auto run_blocking(const Engine& engine, Op op) {
  return run_blocking(engine.store_handle(), std::move(op));
}

}  // namespace corvalith::engine
