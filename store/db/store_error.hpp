// StoreError: the one error of every store operation, and its text for the
// user. The wording of every variant lives in to_text.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace corvalith::store {

// A failure of SQLite or of our statement layer; `message` is the text shown
// after "database error: ".
struct SqliteError {
  std::string message;
  int code = 0;  // SQLite's extended result code; 0 for statement-layer faults
  // A stored value that couldn't be read as the type asked for (another
  // storage class, ill-formed text, a document that doesn't parse): the
  // row is damaged, the database itself is fine.
  bool decoding = false;
};

struct StoreError {
  struct Open { std::string message; };
  struct TooNew { std::int64_t found = 0; std::int64_t supported = 0; };
  struct Backup { std::string message; };
  struct NotFound { std::string what; };
  struct Invalid { std::string message; };
  struct Changed { std::string what; };
  struct Damaged { std::string what; std::string detail; };
  struct Database { SqliteError error; };
  struct Encode { std::string message; };  // the JSON writer's text; a read that fails is Damaged
  struct File { std::error_code error; };
  struct Pack { std::string text; };       // the pack error's own text

  using Variant = std::variant<Open, TooNew, Backup, NotFound, Invalid, Changed, Damaged, Database, Encode, File, Pack>;
  Variant value;

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* as() const { return std::get_if<T>(&value); }

  static StoreError not_found(std::string what) { return {NotFound{std::move(what)}}; }
  static StoreError invalid(std::string message) { return {Invalid{std::move(message)}}; }
  static StoreError changed(std::string what) { return {Changed{std::move(what)}}; }
  static StoreError damaged(std::string what, std::string detail) { return {Damaged{std::move(what), std::move(detail)}}; }
  static StoreError database(std::string message, int code = 0) { return {Database{{std::move(message), code}}}; }
  // Shown as a database error, as the reader of the column reports it.
  static StoreError decoding(std::string message) { return {Database{{std::move(message), 0, true}}}; }
  static StoreError encode(std::string message) { return {Encode{std::move(message)}}; }
  static StoreError file(std::error_code ec) { return {File{ec}}; }
};

std::string to_text(const StoreError& e);

// Whether the error says that one stored value or document couldn't be
// read (damaged data), rather than that the database failed.
bool is_decoding_failure(const StoreError& e);

// The text of an I/O error as it appears after "file error: ".
std::string io_error_text(const std::error_code& ec);

}  // namespace corvalith::store
