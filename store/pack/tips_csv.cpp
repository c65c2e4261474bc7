/*
 * Builds the tips report as one CSV string. build_tips_csv writes the header, then runs two
 * queries on the same connection, imported tips first and logged events second, and append_line
 * adds each row to the growing text. Event rows carry JSON, whose missing members become empty
 * cells or a zero amount. Escaping happens in append_line, so its callers pass raw text.
 */
#include "store/pack/tips_csv.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/try.hpp"
#include "core/model/currency.hpp"
#include "core/model/money.hpp"

namespace corvalith::store {

namespace {

// A member text of the event's data; none when missing or not a text.
std::optional<std::string> member_text(const json::Value& data, std::initializer_list<std::string_view> path) {
  const json::Value* v = &data;
  for (std::string_view key : path) {
    if (!v->is_object()) return std::nullopt;
    auto it = v->find(std::string(key));
    if (it == v->end()) return std::nullopt;
    v = &*it;
  }
  if (!v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::string text_at(const json::Value& data, std::initializer_list<std::string_view> path) {
  return member_text(data, path).value_or("");
}

// Gives 0 for an amount that can't be read: no money object, no minor member, a fraction or a
// text.
std::int64_t minor_at(const json::Value& data) {
  if (!data.is_object()) return 0;
  auto money = data.find("money");
  if (money == data.end() || !money->is_object()) return 0;
  auto minor = money->find("minor");
  if (minor == money->end()) return 0;
  // Compared while still unsigned, since a number above INT64_MAX would turn negative in the cast.
  if (minor->is_number_unsigned()) {
    const auto u = minor->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(u);
  }
  if (minor->is_number_integer()) return minor->get<std::int64_t>();
  return 0;
}

// The cells must stand in the order of kTipsCsvHeader's eight columns; an empty cell still gets
// its comma.
void append_line(std::string& out, const std::array<std::string, 8>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += escape_csv_cell(cells[i]);
  }
  out += '\n';
}

}  // namespace

// Splits by ten to the power of the currency's places: 1234 in USD has scale 100, whole 12 and
// rest 34, so 12.34.
std::string minor_to_decimal(std::int64_t minor, std::string_view currency) {
  const std::uint32_t places = core::currency_minor_units(currency);
  if (places == 0) return fmt::format("{}", minor);
  std::int64_t scale = 1;
  for (std::uint32_t i = 0; i < places; ++i) scale *= 10;
  const std::int64_t whole = minor / scale;  // toward zero
  const std::int64_t rest = minor % scale;
  // Negating can't overflow even for INT64_MIN, because dividing by at least 10 has already shrunk
  // it.
  const std::uint64_t abs_whole = whole < 0 ? static_cast<std::uint64_t>(-whole) : static_cast<std::uint64_t>(whole);
  const std::uint64_t abs_rest = rest < 0 ? static_cast<std::uint64_t>(-rest) : static_cast<std::uint64_t>(rest);
  // The sign comes from minor because -50 EUR has whole 0, which would lose it. The rest is padded
  // to the places, so 5 in USD gives 0.05.
  return fmt::format("{}{}.{:0{}}", minor < 0 ? "-" : "", abs_whole, abs_rest, places);
}

std::string escape_csv_cell(std::string_view cell) {
  std::string out;
  // Added before the quoting test so that the apostrophe ends up inside the quotes.
  if (!cell.empty() && std::string_view("+-=@\t\r").find(cell.front()) != std::string_view::npos) out += '\'';
  out += cell;
  if (out.find_first_of(",\"\n\r") == std::string::npos) return out;
  std::string quoted = "\"";
  for (char c : out) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

StoreResult<std::string> build_tips_csv(Connection& c) {
  std::string out(kTipsCsvHeader);
  out += '\n';

  // source_id settles the order of tips with equal times; the column numbers below follow the
  // SELECT list.
  auto imported = query_rows(
      c,
      "SELECT occurred_at, source, provider, source_id, name, amount_minor, currency, message FROM imported_tips "
      "ORDER BY occurred_at, source_id",
      {}, [&](const Row& r) -> StoreResult<bool> {
        CORVALITH_TRY(const std::int64_t at, r.i64(0));
        CORVALITH_TRY(const std::string source, r.text(1));
        CORVALITH_TRY(const std::string provider, r.text(2));
        CORVALITH_TRY(std::string id, r.text(3));
        CORVALITH_TRY(std::string name, r.text(4));
        CORVALITH_TRY(const std::int64_t minor, r.i64(5));
        CORVALITH_TRY(std::string currency, r.text(6));
        CORVALITH_TRY(const std::optional<std::string> message, r.opt_text(7));
        // Braces evaluate left to right, so currency is read for the amount before it is moved
        // into its own cell.
        append_line(out, {fmt::format("{}", at), source + ":" + provider, std::move(id), std::move(name),
                          minor_to_decimal(minor, currency), std::move(currency), "imported", message.value_or("")});
        return true;
      });
  if (!imported) return std::unexpected(std::move(imported.error()));

  // Ordered by seq, not by time, so a later line can bear an earlier date.
  auto events = query_rows(
      c, "SELECT occurred_at, data FROM events WHERE kind IN ('tip', 'reversal') ORDER BY seq", {},
      [&](const Row& r) -> StoreResult<bool> {
        CORVALITH_TRY(const std::int64_t at, r.i64(0));
        CORVALITH_TRY(const std::string text, r.text(1));
        auto parsed = json::parse_value(text);  // data that isn't JSON has no members
        const json::Value data = parsed ? std::move(*parsed) : json::Value::object();
        const std::string date = fmt::format("{}", at);
        // The type inside the data decides, not the kind column, so a tip row whose data isn't
        // JSON takes the reversal branch.
        if (text_at(data, {"type"}) == "tip") {
          const std::string currency = text_at(data, {"money", "currency"});
          // The amount uses the code from money_with_code, so jpy gets no decimals, while the
          // currency cell keeps the stored spelling.
          append_line(out, {date, text_at(data, {"provider"}), text_at(data, {"payment_ref"}),
                            text_at(data, {"actor", "display_name"}),
                            minor_to_decimal(minor_at(data), core::money_with_code(0, currency).currency), currency,
                            text_at(data, {"status"}), text_at(data, {"message"})});
        } else {
          append_line(out, {date, "", text_at(data, {"original_source_id"}), "", "", "",
                            member_text(data, {"reason"}).value_or("reversal"), ""});
        }
        return true;
      });
  if (!events) return std::unexpected(std::move(events.error()));
  return out;
}

}  // namespace corvalith::store
