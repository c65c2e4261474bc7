// EngineError: the one error value of engine operations, and ErrorRecord, the
// ready answer (kind, code, message, hint) that some operations hand back as
// they are. Each kind's text lives in to_text; the local server picks the HTTP
// status for each kind, except for an action's error (ActionError), which names
// its own.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/error.hpp"
#include "engine/action_error.hpp"
#include "store/db/store_error.hpp"

namespace corvalith::engine {

// What kind of failure a record reports; the server answers each kind with
// its HTTP status.
enum class ErrorKind : std::uint8_t {
  Invalid,
  Forbidden,
  NotFound,
  Conflict,
  TooLarge,
  Unavailable,
  RateLimited,
  Internal,
};

struct ErrorRecord {
  ErrorKind kind = ErrorKind::Internal;
  std::string code;
  std::string message;
  std::optional<std::string> hint;
  friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

// An internal-kind record.
[[nodiscard]] ErrorRecord error_record_from_texts(std::string code, std::string message,
                                                  std::optional<std::string> hint);

struct EngineError {
  struct Unavailable { std::string message; };
  struct Invalid { std::string message; };
  struct Conflict { std::string message; };
  struct RateLimited { std::string message; };
  struct NotFound { std::string what; };
  struct NotFoundRecord { std::string code; std::string message; std::string hint; };
  struct Record { ErrorRecord record; };
  struct Store { store::StoreError error; };
  struct Internal { std::string message; };
  struct Action { ActionError error; };  // answered with its own status

  using Variant = std::variant<Unavailable, Invalid, Conflict, RateLimited, NotFound, NotFoundRecord, Record,
                               Store, Internal, Action>;
  Variant value;

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* as() const { return std::get_if<T>(&value); }

  static EngineError unavailable(std::string m) { return {Unavailable{std::move(m)}}; }
  static EngineError invalid(std::string m) { return {Invalid{std::move(m)}}; }
  static EngineError conflict(std::string m) { return {Conflict{std::move(m)}}; }
  static EngineError not_found(std::string what) { return {NotFound{std::move(what)}}; }
  static EngineError store(store::StoreError e) { return {Store{std::move(e)}}; }
  static EngineError internal(std::string m) { return {Internal{std::move(m)}}; }
  static EngineError internal(const base::InternalError& e) { return {Internal{e.message}}; }
  static EngineError action(ActionError e) { return {Action{std::move(e)}}; }
};

// Invalid, conflict, unavailable and rate-limited errors show their message; a
// missing thing "<what> not found"; a record its message; an internal error
// "internal error: <text>"; a store error the store's own text.
[[nodiscard]] std::string to_text(const EngineError& e);

// The message of the one "the engine is shutting down" refusal.
inline constexpr std::string_view kShuttingDown = "the engine is shutting down";

template <class T>
using EngineResult = std::expected<T, EngineError>;

}  // namespace corvalith::engine
