/*
 * Checks the report from its parts up to the whole text. Two table tests cover amounts and cell
 * escaping without a database; the TipsCsvDb fixture then fills a test database through SQL and
 * compares the complete CSV, so row order, column order and fallbacks are checked together.
 */
#include "store/pack/tips_csv.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

TEST(TipsCsv, DecimalAmounts) {
  struct Case {
    std::int64_t minor;
    std::string_view currency, want;
  };
  // Codes are matched by case here: JPY has no decimals, while jpy gets two. The INT64 limits show
  // that neither the split nor the sign overflows.
  constexpr Case kCases[] = {
      {1234, "USD", "12.34"}, {5, "USD", "0.05"},      {1234, "JPY", "1234"},  {1234, "BHD", "1.234"},
      {1234, "usd", "12.34"}, {-150, "EUR", "-1.50"},  {-50, "EUR", "-0.50"},  {500, "KWD", "0.500"},
      {-5, "JPY", "-5"},      {0, "", "0.00"},         {1234, "jpy", "12.34"},
      {INT64_MIN, "USD", "-92233720368547758.08"},     {INT64_MAX, "KWD", "9223372036854775.807"},
  };
  for (const auto& c : kCases) EXPECT_EQ(minor_to_decimal(c.minor, c.currency), c.want) << c.minor << c.currency;
}

TEST(TipsCsv, CellsAreNeverFormulas) {
  struct Case {
    std::string_view cell, want;
  };
  // The cases with a leading CR and with -a,b need both treatments, apostrophe and quotes; mid=dle
  // shows that only the first character counts.
  constexpr Case kCases[] = {
      {"plain", "plain"},        {"", ""},
      {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"},
      {"-1.50", "'-1.50"},       {"@me", "'@me"},
      {"\tx", "'\tx"},           {"\rx", "\"'\rx\""},
      {"a,b", "\"a,b\""},        {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"-a,b", "\"'-a,b\""},     {"two\nlines", "\"two\nlines\""},
      {"mid=dle", "mid=dle"},
  };
  for (const auto& c : kCases) EXPECT_EQ(escape_csv_cell(c.cell), c.want) << c.cell;
}

class TipsCsvDb : public testing::StoreTest {
 protected:
  // Uses EXPECT because a gtest ASSERT can't return from a function that gives a value; a failed
  // report comes back as empty text.
  std::string csv() {
    auto r = db().with_reader_connection([](Connection& c) { return build_tips_csv(c); });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? *r : "";
  }
  // The kind column and the type inside data are set apart, so a test can make them disagree. ?3
  // fills both times.
  void event(int n, std::string_view kind, std::int64_t at, std::string_view data) {
    auto r = db().with_write_transaction([&](Connection& c) {
      return execute(c,
                     "INSERT INTO events(id, platform, kind, origin, occurred_at, received_at, data) "
                     "VALUES (?1, 'tips', ?2, 'live', ?3, ?3, ?4)",
                     {std::to_string(n), kind, at, data});
    });
    ASSERT_TRUE(r) << to_text(r.error());
  }
};

TEST_F(TipsCsvDb, AnEmptyDatabaseGivesTheHeaderAlone) {
  EXPECT_EQ(csv(), "date_utc_ms,provider,payment_id,name,amount,currency,status,message\n");
}

TEST_F(TipsCsvDb, ImportedTipsThenTipAndReversalEvents) {
  // Inserted out of order on purpose: the report gives z at 10 first, then a before b, which share
  // the time 20.
  run("INSERT INTO imported_tips(source, source_id, occurred_at, name, amount_minor, currency, message, provider, "
      "imported_at) VALUES "
      "('streamlabs', 'b', 20, '=Eve', 500, 'JPY', 'thanks, all', 'paypal', 1),"
      "('streamelements', 'a', 20, 'Bo', 500, 'KWD', NULL, 'stripe', 1),"
      "('streamlabs', 'z', 10, '-Al, Jr', 250, 'usd', 'say \"hi\"', 'paypal', 1)");
  event(1, "tip", 300,
        R"({"type":"tip","provider":"kofi","payment_ref":"p1","actor":{"display_name":"Cy"},)"
        R"("money":{"minor":1234,"currency":"jpy"},"status":"completed","message":"gg"})");
  event(2, "reversal", 100, R"({"type":"reversal","original_source_id":"p1","reason":"refunded"})");
  event(3, "reversal", 50, R"({"type":"reversal","original_source_id":"p0"})");
  // Without a money member the amount reads 0.00 and the currency cell stays empty.
  event(4, "tip", 60, R"({"type":"tip","provider":"kofi","status":"completed"})");
  // The row's kind is tip, but its data has no type to read, so the expected line is a bare
  // reversal.
  event(5, "tip", 70, "not json");
  // The query filters on the kind column, so this row stays out although its data says tip.
  event(6, "follow", 80, R"({"type":"tip"})");
  EXPECT_EQ(csv(),
            "date_utc_ms,provider,payment_id,name,amount,currency,status,message\n"
            "10,streamlabs:paypal,z,\"'-Al, Jr\",2.50,usd,imported,\"say \"\"hi\"\"\"\n"
            "20,streamelements:stripe,a,Bo,0.500,KWD,imported,\n"
            "20,streamlabs:paypal,b,'=Eve,500,JPY,imported,\"thanks, all\"\n"
            "300,kofi,p1,Cy,1234,jpy,completed,gg\n"
            "100,,p1,,,,refunded,\n"
            "50,,p0,,,,reversal,\n"
            "60,kofi,,,0.00,,completed,\n"
            "70,,,,,,reversal,\n");
}

TEST_F(TipsCsvDb, AStoredNullWhereTextBelongsFailsTheReport) {
  // The rebuilt table has no constraints, so name can hold NULL. message is NULL too, but it is
  // read as optional, so name is what fails.
  run("CREATE TABLE x(y); DROP TABLE imported_tips; CREATE TABLE imported_tips(source, source_id, occurred_at, name, "
      "amount_minor, currency, message, provider, imported_at);"
      "INSERT INTO imported_tips VALUES ('s', 'a', 1, NULL, 1, 'USD', NULL, 'p', 1)");
  auto r = db().with_reader_connection([](Connection& c) { return build_tips_csv(c); });
  ASSERT_FALSE(r);
  EXPECT_TRUE(to_text(r.error()).starts_with("database error: ")) << to_text(r.error());
}

}  // namespace
}  // namespace corvalith::store
