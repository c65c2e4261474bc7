// Early return of a failed std::expected, so that a chain of steps reads like
// the steps themselves. The error is moved into the caller's own result type,
// which may be wider than the step's. These return; they never assert.
#pragma once

#include <expected>
#include <utility>

#define CORVALITH_TRY_CAT2(a, b) a##b
#define CORVALITH_TRY_CAT(a, b) CORVALITH_TRY_CAT2(a, b)

// CORVALITH_TRY(auto x, expr): binds the value or returns the error.
#define CORVALITH_TRY(decl, expr)                                                        \
  auto CORVALITH_TRY_CAT(corvalith_try_, __LINE__) = (expr);                              \
  if (!CORVALITH_TRY_CAT(corvalith_try_, __LINE__))                                       \
    return std::unexpected(std::move(CORVALITH_TRY_CAT(corvalith_try_, __LINE__).error())); \
  decl = std::move(*CORVALITH_TRY_CAT(corvalith_try_, __LINE__))

// CORVALITH_CHECK_OR_RETURN(expr): returns the error, ignores the value.
#define CORVALITH_CHECK_OR_RETURN(expr)                                              \
  do {                                                                               \
    auto corvalith_check_ = (expr);                                                  \
    if (!corvalith_check_) return std::unexpected(std::move(corvalith_check_.error())); \
  } while (0)

// The coroutine forms: the same, with co_return. The expression may itself be a
// co_await: CORVALITH_CO_TRY(auto rows, co_await read_rows(db)).
#define CORVALITH_CO_TRY(decl, expr)                                                        \
  auto CORVALITH_TRY_CAT(corvalith_try_, __LINE__) = (expr);                                 \
  if (!CORVALITH_TRY_CAT(corvalith_try_, __LINE__))                                          \
    co_return std::unexpected(std::move(CORVALITH_TRY_CAT(corvalith_try_, __LINE__).error())); \
  decl = std::move(*CORVALITH_TRY_CAT(corvalith_try_, __LINE__))

#define CORVALITH_CO_CHECK_OR_RETURN(expr)                                              \
  do {                                                                                  \
    auto corvalith_check_ = (expr);                                                     \
    if (!corvalith_check_) co_return std::unexpected(std::move(corvalith_check_.error())); \
  } while (0)
