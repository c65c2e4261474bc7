// Early return of a failed std::expected, so that a chain of store steps
// reads like the steps themselves.
#pragma once

#include <expected>
#include <utility>

#define STORE_TRY_CAT2(a, b) a##b
#define STORE_TRY_CAT(a, b) STORE_TRY_CAT2(a, b)

// STORE_TRY(auto x, expr): binds the value or returns the error.
#define STORE_TRY(decl, expr)                                                      \
  auto STORE_TRY_CAT(store_try_, __LINE__) = (expr);                               \
  if (!STORE_TRY_CAT(store_try_, __LINE__))                                        \
    return std::unexpected(std::move(STORE_TRY_CAT(store_try_, __LINE__).error())); \
  decl = std::move(*STORE_TRY_CAT(store_try_, __LINE__))

// STORE_CHECK(expr): returns the error, ignores the value.
#define STORE_CHECK(expr)                                            \
  do {                                                               \
    auto store_check_ = (expr);                                      \
    if (!store_check_) return std::unexpected(std::move(store_check_.error())); \
  } while (0)
