/*
 * Runs SQL through SQLite and turns its result codes into error values. The usual path is prepare,
 * bind, then step or execute, with a Row reading the columns of the current result. A Connection
 * owns a cache of compiled statements keyed by their SQL text; a Statement borrows an idle one or
 * compiles its own, and its destructor gives it back or finalises it. Both sides share the in_use
 * mark inside the cache entry, so a Statement must end before its Connection closes.
 */
#include "store/db/sqlite.hpp"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace corvalith::store {

namespace {

// With a connection, the text and code come from its latest error, so this must run before another
// SQLite call on it replaces them.
StoreError error_of(sqlite3* db, int rc) {
  const char* msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return StoreError::database(msg != nullptr ? msg : sqlite3_errstr(rc),
                              db != nullptr ? sqlite3_extended_errcode(db) : rc);
}

bool valid_utf8(std::string_view s) { return base::valid_utf8(s); }

// Bounds what texts built on the fly can hold on to.
constexpr std::size_t kKeptStatementLimit = 64;

// is_transparent, together with std::equal_to<>, lets the map be searched with a string_view
// without building a std::string. The standard guarantees that both hash alike for the same text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct KeptStatement {
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
};

// Statements hold pointers to in_use inside this map. An unordered_map keeps its elements in place
// when it grows; a container that moves them would leave those pointers dangling.
struct KeptStatements {
  std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>> by_text;

  // Entries in use are passed over because a live Statement still holds both their handle and the
  // address of their mark.
  void finalize_idle() {
    std::erase_if(by_text, [](auto& entry) {
      if (entry.second.in_use) return false;
      sqlite3_finalize(entry.second.stmt);
      return true;
    });
  }
};

Connection::Connection() : kept_(std::make_unique<KeptStatements>()) {}

Connection::Connection(sqlite3* db) : db_(db), kept_(std::make_unique<KeptStatements>()) {}

// The source is left with no handle and no cache, which is why close(), kept_statement_count() and
// Statement::prepare() test kept_ for null.
Connection::Connection(Connection&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), kept_(std::move(o.kept_)) {}

// Statements go first, because sqlite3_close_v2 keeps the connection alive behind the scenes while
// any remain unfinalised. Entries in use are finalised too. A second call does nothing, since the
// map is empty and db_ is null by then.
void Connection::close() {
  if (kept_) {
    for (auto& [text, kept] : kept_->by_text) sqlite3_finalize(kept.stmt);
    kept_->by_text.clear();
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    close();
    db_ = std::exchange(o.db_, nullptr);
    // The cache was emptied by close(), so the swap hands o an empty one and no statement of the
    // old connection.
    std::swap(kept_, o.kept_);
  }
  return *this;
}

Connection::~Connection() { close(); }

std::size_t Connection::kept_statement_count() const { return kept_ ? kept_->by_text.size() : 0; }

std::expected<Connection, SqliteError> Connection::open(const std::filesystem::path& path) {
  const std::string name = path.string();
  // c_str() would end at the NUL, so "ab", NUL, "cd" would open a file named "ab".
  if (name.find('\0') != std::string::npos) {
    return std::unexpected(SqliteError{"the path holds a NUL character", SQLITE_MISUSE});
  }
  sqlite3* db = nullptr;
  // NOMUTEX means SQLite doesn't lock the connection, so two threads must not use it at the same
  // time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails; it holds the error text, so it is
    // read before being closed.
    SqliteError e{db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
    if (db != nullptr) sqlite3_close_v2(db);
    return std::unexpected(std::move(e));
  }
  // Later calls now return detailed codes, such as SQLITE_CONSTRAINT_UNIQUE in place of plain
  // SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

// Stops at the first statement that fails. Those before it keep their effect unless the script or
// the caller has opened a transaction.
StoreStatus Connection::execute_batch(std::string_view sql) {
  // sqlite3_exec needs a terminated string.
  const std::string text(sql);
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err != nullptr ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return std::unexpected(StoreError::database(std::move(msg), sqlite3_extended_errcode(db_)));
  }
  return {};
}

StoreStatus Connection::set_busy_timeout(int ms) {
  const int rc = sqlite3_busy_timeout(db_, ms);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  return {};
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

bool Connection::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

StoreError Connection::last_error() const { return error_of(db_, sqlite3_errcode(db_)); }

std::string_view column_type_name(ColumnType t) {
  switch (t) {
    case ColumnType::Null: return "Null";
    case ColumnType::Integer: return "Integer";
    case ColumnType::Real: return "Real";
    case ColumnType::Text: return "Text";
    case ColumnType::Blob: return "Blob";
  }
  return "Null";
}

int Row::column_count() const { return sqlite3_column_count(s_); }

// SQLite leaves reading a column outside the result undefined, so the index is turned into an
// error here first.
StoreStatus Row::check_index(int idx) const {
  if (idx < 0 || idx >= column_count()) {
    return std::unexpected(StoreError::database(fmt::format("Invalid column index: {}", idx)));
  }
  return {};
}

// Reports the type of the value in this row, not the declared type of the column. The accessors
// call it before reading, because SQLite's answer is no longer defined once a read has converted
// the value.
StoreResult<ColumnType> Row::type(int idx) const {
  if (auto c = check_index(idx); !c) return std::unexpected(std::move(c.error()));
  switch (sqlite3_column_type(s_, idx)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Real;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
  }
}

std::string_view Row::name(int idx) const {
  const char* n = sqlite3_column_name(s_, idx);
  return n != nullptr ? std::string_view(n) : std::string_view();
}

// When the index itself is bad, the type can't be read and the message says Null.
StoreError Row::invalid_type(int idx) const {
  auto t = type(idx);
  return StoreError::decoding(fmt::format("Invalid column type {} at index: {}, name: {}",
                                          column_type_name(t ? *t : ColumnType::Null), idx, name(idx)));
}

StoreError Row::conversion_error(int idx, std::string_view detail) const {
  auto t = type(idx);
  return StoreError::decoding(fmt::format("Conversion error from type {} at index: {}, {}",
                                          column_type_name(t ? *t : ColumnType::Null), idx, detail));
}

// SQLite would convert silently, reading the text '12' as 12; here anything but a stored integer
// is an error, NULL included.
StoreResult<std::int64_t> Row::i64(int idx) const {
  auto t = type(idx);
  if (!t) return std::unexpected(std::move(t.error()));
  if (*t != ColumnType::Integer) return std::unexpected(invalid_type(idx));
  return sqlite3_column_int64(s_, idx);
}

StoreResult<std::optional<std::int64_t>> Row::opt_i64(int idx) const {
  auto t = type(idx);
  if (!t) return std::unexpected(std::move(t.error()));
  if (*t == ColumnType::Null) return std::optional<std::int64_t>{};
  if (*t != ColumnType::Integer) return std::unexpected(invalid_type(idx));
  return std::optional<std::int64_t>(sqlite3_column_int64(s_, idx));
}

StoreResult<bool> Row::boolean(int idx) const {
  auto v = i64(idx);
  if (!v) return std::unexpected(std::move(v.error()));
  return *v != 0;
}

StoreResult<double> Row::real(int idx) const {
  auto t = type(idx);
  if (!t) return std::unexpected(std::move(t.error()));
  if (*t == ColumnType::Real) return sqlite3_column_double(s_, idx);
  // A column without REAL affinity can store 3.0 as the integer 3, so integers are accepted;
  // beyond 2^53 they may be rounded.
  if (*t == ColumnType::Integer) return static_cast<double>(sqlite3_column_int64(s_, idx));
  return std::unexpected(invalid_type(idx));
}

StoreResult<std::string> Row::text(int idx) const {
  auto t = type(idx);
  if (!t) return std::unexpected(std::move(t.error()));
  if (*t != ColumnType::Text) return std::unexpected(invalid_type(idx));
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, idx));
  // Asked after sqlite3_column_text, so that it counts the bytes of the UTF-8 form. Using this
  // length keeps any NUL inside the text.
  const int n = sqlite3_column_bytes(s_, idx);
  std::string s(p != nullptr ? p : "", static_cast<std::size_t>(n));
  // SQLite doesn't verify the encoding of the text it stores, so it is checked on the way out.
  if (!valid_utf8(s)) return std::unexpected(conversion_error(idx, "invalid utf-8 sequence"));
  return s;
}

StoreResult<std::optional<std::string>> Row::opt_text(int idx) const {
  auto t = type(idx);
  if (!t) return std::unexpected(std::move(t.error()));
  if (*t == ColumnType::Null) return std::optional<std::string>{};
  auto s = text(idx);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::optional<std::string>(std::move(*s));
}

// A null s_ means the statement was moved from. A null in_use_ means this object owns the handle;
// otherwise the connection does, and the handle is only handed back.
Statement::~Statement() {
  if (s_ == nullptr) return;
  if (in_use_ == nullptr) {
    sqlite3_finalize(s_);
    return;
  }
  // Reset at once: a kept statement left standing on a row would hold its
  // read transaction open.
  sqlite3_reset(s_);
  // A reset leaves the bound values in place, so they are cleared separately.
  sqlite3_clear_bindings(s_);
  *in_use_ = false;
}

// Looks for an idle kept statement first and compiles only when there is none. A connection
// without a cache gets a statement that is finalised after use.
StoreResult<Statement> Statement::prepare(Connection& c, std::string_view sql) {
  KeptStatements* kept = c.kept_.get();
  if (kept != nullptr) {
    if (auto it = kept->by_text.find(sql); it != kept->by_text.end() && !it->second.in_use) {
      it->second.in_use = true;
      return Statement(it->second.stmt, c.raw(), &it->second.in_use);
    }
  }
  sqlite3_stmt* s = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(c.raw(), sql.data(), static_cast<int>(sql.size()),
                              kept != nullptr ? SQLITE_PREPARE_PERSISTENT : 0, &s, &tail);
  if (rc != SQLITE_OK) return std::unexpected(error_of(c.raw(), rc));
  // From here st owns the handle, so each early return finalises it.
  Statement st(s, c.raw());
  // Empty text, or text holding only comments, compiles without an error but yields no statement.
  if (s == nullptr) return std::unexpected(StoreError::database("not an SQL statement", SQLITE_MISUSE));
  // Whatever follows must hold no second statement (white space and comments are fine).
  const char* end = sql.data() + sql.size();
  if (tail != nullptr && tail < end) {
    sqlite3_stmt* second = nullptr;
    const char* tail2 = nullptr;
    // Compiling the rest tells the cases apart: "SELECT 1; -- done" gives no second statement and
    // passes, while "SELECT 1; SELECT 2" and "SELECT 1; nonsense" are both refused.
    rc = sqlite3_prepare_v2(c.raw(), tail, static_cast<int>(end - tail), &second, &tail2);
    if (second != nullptr) {
      sqlite3_finalize(second);
      return std::unexpected(StoreError::database("Multiple statements provided"));
    }
    if (rc != SQLITE_OK) return std::unexpected(StoreError::database("Multiple statements provided"));
  }
  // A text running already (a query inside another's rows) gets a statement of its own.
  if (kept != nullptr && !kept->by_text.contains(sql)) {
    // At 64 entries all idle ones go: with 3 running, 3 remain and the new one makes 4. If all 64
    // are running, the new statement isn't kept and st is returned as its owner.
    if (kept->by_text.size() >= kKeptStatementLimit) kept->finalize_idle();
    if (kept->by_text.size() < kKeptStatementLimit) {
      // The exchange empties st, so its destructor doesn't finalise the handle the cache now owns.
      auto [it, added] = kept->by_text.emplace(std::string(sql), KeptStatement{std::exchange(st.s_, nullptr), true});
      return Statement(it->second.stmt, c.raw(), &it->second.in_use);
    }
  }
  return st;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(s_); }

StoreStatus Statement::bind(std::span<const Param> params) {
  // SQLite refuses to bind to a statement that has been stepped and not reset.
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
  const int needed = parameter_count();
  if (static_cast<int>(params.size()) != needed) {
    return std::unexpected(StoreError::database(
        fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", params.size(), needed)));
  }
  for (int i = 0; i < needed; ++i) {
    const Param& p = params[static_cast<std::size_t>(i)];
    int rc = SQLITE_OK;
    switch (p.kind()) {
      // SQLite numbers parameters from 1, hence i + 1.
      case Param::Kind::Null: rc = sqlite3_bind_null(s_, i + 1); break;
      case Param::Kind::Int: rc = sqlite3_bind_int64(s_, i + 1, p.integer()); break;
      case Param::Kind::Real: rc = sqlite3_bind_double(s_, i + 1, p.real()); break;
      case Param::Kind::Text:
        // Param holds only a view of the text, so SQLITE_TRANSIENT has SQLite make its own copy
        // before the caller's string can go away.
        rc = sqlite3_bind_text64(s_, i + 1, p.text().data(), p.text().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  }
  return {};
}

StoreResult<std::optional<Row>> Statement::step() {
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return std::optional<Row>(Row(s_));
  if (rc == SQLITE_DONE) return std::optional<Row>{};
  return std::unexpected(error_of(db_, rc));
}

StoreResult<std::uint64_t> Statement::execute() {
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) {
    sqlite3_reset(s_);
    return std::unexpected(StoreError::database("Execute returned results - did you mean to call query?"));
  }
  if (rc != SQLITE_DONE) return std::unexpected(error_of(db_, rc));
  // Counts the rows the statement changed directly, without those changed by triggers or foreign
  // key cascades.
  return static_cast<std::uint64_t>(sqlite3_changes64(db_));
}

StoreResult<std::uint64_t> execute(Connection& c, std::string_view sql, Params params) {
  auto st = Statement::prepare(c, sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind(params); !b) return std::unexpected(std::move(b.error()));
  return st->execute();
}

// Reads on from where the statement stands, so the caller binds it first. A NULL in the column is
// a failure, because text() accepts only text.
StoreResult<std::vector<std::string>> collect_rows(Statement& running, int idx) {
  std::vector<std::string> out;
  for (;;) {
    auto r = running.step();
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) return out;
    auto s = (*r)->text(idx);
    if (!s) return std::unexpected(std::move(s.error()));
    out.push_back(std::move(*s));
  }
}

}  // namespace corvalith::store
