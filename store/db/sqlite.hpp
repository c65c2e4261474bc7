// Our thin RAII layer over SQLite: a connection, a prepared statement, the
// row being read, and the positional parameters bound to a statement. The
// statement layer's own failures carry the exact texts callers rely on.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/db/store_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace corvalith::store {

template <class T>
using StoreResult = std::expected<T, StoreError>;
using StoreStatus = std::expected<void, StoreError>;

struct KeptStatements;

// One SQLite connection. Move-only; statements never outlive the operation
// that prepared them. The connection keeps the statements it ran, by their
// text, for the next run of the same text, and finalises them when it closes.
class Connection {
 public:
  Connection();
  explicit Connection(sqlite3* db);
  Connection(Connection&& o) noexcept;
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens read-write, creating the file, URI names allowed, no SQLite mutex.
  // The error is SQLite's text of the failure.
  [[nodiscard]] static std::expected<Connection, SqliteError> open(const std::filesystem::path& path);

  sqlite3* raw() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

  // Runs every statement of `sql`, ignoring rows (scripts, PRAGMA assignments).
  [[nodiscard]] StoreStatus execute_batch(std::string_view sql);
  [[nodiscard]] StoreStatus set_busy_timeout(int ms);
  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;

  // The current SQLite error of this connection as a StoreError::Database.
  StoreError last_error() const;

  // How many statements the connection keeps now.
  std::size_t kept_statement_count() const;

 private:
  friend class Statement;
  void close();
  sqlite3* db_ = nullptr;
  std::unique_ptr<KeptStatements> kept_;
};

// A value bound to one positional parameter.
class Param {
 public:
  enum class Kind : std::uint8_t { Null, Int, Real, Text };

  Param(std::nullptr_t) {}
  Param(std::nullopt_t) {}
  Param(bool v) : kind_(Kind::Int), i_(v ? 1 : 0) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  Param(T v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
  Param(double v) : kind_(Kind::Real), d_(v) {}
  Param(std::string_view v) : kind_(Kind::Text), s_(v) {}
  Param(const std::string& v) : kind_(Kind::Text), s_(v) {}
  Param(const char* v) : kind_(Kind::Text), s_(v) {}
  template <class T>
  Param(const std::optional<T>& v) {
    if (v) *this = Param(*v);
  }

  Kind kind() const { return kind_; }
  std::int64_t integer() const { return i_; }
  double real() const { return d_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_ = Kind::Null;
  std::int64_t i_ = 0;
  double d_ = 0;
  std::string_view s_;
};

using Params = std::initializer_list<Param>;

enum class ColumnType : std::uint8_t { Null, Integer, Real, Text, Blob };
std::string_view column_type_name(ColumnType t);

// The row a statement stands on; valid until the statement steps again.
class Row {
 public:
  explicit Row(sqlite3_stmt* s) : s_(s) {}

  int column_count() const;
  [[nodiscard]] StoreResult<ColumnType> type(int idx) const;
  std::string_view name(int idx) const;

  [[nodiscard]] StoreResult<std::int64_t> i64(int idx) const;
  [[nodiscard]] StoreResult<std::optional<std::int64_t>> opt_i64(int idx) const;
  [[nodiscard]] StoreResult<bool> boolean(int idx) const;
  [[nodiscard]] StoreResult<double> real(int idx) const;
  [[nodiscard]] StoreResult<std::string> text(int idx) const;
  [[nodiscard]] StoreResult<std::optional<std::string>> opt_text(int idx) const;

  // "Invalid column type T at index: i, name: n"
  StoreError invalid_type(int idx) const;
  // "Conversion error from type T at index: i, detail"
  StoreError conversion_error(int idx, std::string_view detail) const;

 private:
  [[nodiscard]] StoreStatus check_index(int idx) const;
  sqlite3_stmt* s_;
};

// One prepared statement; when it goes out of scope it is finalised, or, when
// its connection keeps it, reset and unbound for the next run of its text.
class Statement {
 public:
  Statement(Statement&& o) noexcept
      : s_(std::exchange(o.s_, nullptr)), db_(o.db_), in_use_(std::exchange(o.in_use_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Exactly one statement; a second one after it fails. The connection's kept
  // statement of the same text when it isn't running already.
  [[nodiscard]] static StoreResult<Statement> prepare(Connection& c, std::string_view sql);

  int parameter_count() const;
  // Resets and binds every parameter; the count must match.
  [[nodiscard]] StoreStatus bind(std::span<const Param> params);
  [[nodiscard]] StoreStatus bind(Params params) { return bind(std::span<const Param>(params.begin(), params.size())); }

  // One step: a row, or none at the end.
  [[nodiscard]] StoreResult<std::optional<Row>> step();
  // Steps once for the effect; a row is an error. The rows changed.
  [[nodiscard]] StoreResult<std::uint64_t> execute();

 private:
  Statement(sqlite3_stmt* s, sqlite3* db, bool* in_use = nullptr) : s_(s), db_(db), in_use_(in_use) {}
  sqlite3_stmt* s_ = nullptr;
  sqlite3* db_ = nullptr;
  bool* in_use_ = nullptr;  // the kept statement's mark, when the connection keeps it
};

// Prepares, binds and runs `sql` for its effect; the number of rows changed.
[[nodiscard]] StoreResult<std::uint64_t> execute(Connection& c, std::string_view sql, Params params = {});

// Maps every row; the first failure ends the query and is its result.
template <class F>
auto query_rows(Connection& c, std::string_view sql, Params params, F&& map)
    -> StoreResult<std::vector<typename std::invoke_result_t<F&, const Row&>::value_type>> {
  using T = typename std::invoke_result_t<F&, const Row&>::value_type;
  auto st = Statement::prepare(c, sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind(params); !b) return std::unexpected(std::move(b.error()));
  std::vector<T> out;
  for (;;) {
    auto r = st->step();
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) return out;
    auto v = map(static_cast<const Row&>(**r));
    if (!v) return std::unexpected(std::move(v.error()));
    out.push_back(std::move(*v));
  }
}

// The first row mapped, or none when there is no row.
template <class F>
auto query_optional(Connection& c, std::string_view sql, Params params, F&& map)
    -> StoreResult<std::optional<typename std::invoke_result_t<F&, const Row&>::value_type>> {
  using T = typename std::invoke_result_t<F&, const Row&>::value_type;
  auto st = Statement::prepare(c, sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind(params); !b) return std::unexpected(std::move(b.error()));
  auto r = st->step();
  if (!r) return std::unexpected(std::move(r.error()));
  if (!*r) return std::optional<T>{};
  auto v = map(static_cast<const Row&>(**r));
  if (!v) return std::unexpected(std::move(v.error()));
  return std::optional<T>(std::move(*v));
}

// The first row mapped; no row fails with "Query returned no rows".
template <class F>
auto query_one(Connection& c, std::string_view sql, Params params, F&& map)
    -> StoreResult<typename std::invoke_result_t<F&, const Row&>::value_type> {
  auto r = query_optional(c, sql, params, std::forward<F>(map));
  if (!r) return std::unexpected(std::move(r.error()));
  if (!*r) return std::unexpected(StoreError::database("Query returned no rows"));
  return std::move(**r);
}

// The text column `idx` of every row; no partial list on a failure.
[[nodiscard]] StoreResult<std::vector<std::string>> collect_rows(Statement& running, int idx);

// Common row mappers.
[[nodiscard]] inline StoreResult<std::int64_t> col0_i64(const Row& r) { return r.i64(0); }
[[nodiscard]] inline StoreResult<std::string> col0_text(const Row& r) { return r.text(0); }
[[nodiscard]] inline StoreResult<std::optional<std::int64_t>> col0_opt_i64(const Row& r) { return r.opt_i64(0); }

}  // namespace corvalith::store
