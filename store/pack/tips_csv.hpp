// The tips report every pack carries, "tips.csv": tips imported from other
// services, then the tips and reversals of the event log, one line each, with
// cells a spreadsheet cannot take for formulas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/db/sqlite.hpp"

namespace corvalith::store {

inline constexpr std::string_view kTipsCsvHeader = "date_utc_ms,provider,payment_id,name,amount,currency,status,message";

std::string minor_to_decimal(std::int64_t minor, std::string_view currency);

// An apostrophe before a leading + - = @ TAB or CR, then double quotes
// around a cell that holds a comma, a double quote or a line break.
std::string escape_csv_cell(std::string_view cell);

[[nodiscard]] StoreResult<std::string> build_tips_csv(Connection& c);

}  // namespace corvalith::store
