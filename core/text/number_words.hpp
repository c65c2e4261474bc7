// Numbers and durations in words for chat answers, labels and recaps:
// "1,500", "1 point", "3 subs", "1 hour, 30 minutes".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalith::core {

// Decimal digits with "," between groups of three: "18,446,744,073,709,551,615".
std::string format_thousands_unsigned(std::uint64_t n);
// The same with "-" in front of a negative number.
std::string format_thousands(std::int64_t n);

// Below 1,000 in digits, else shortened to one decimal (cut, not rounded, so it
// never shows more than there is): "999", "1.5K", "12.3K", "1M", "2.5B", "7T".
std::string format_compact_number(std::uint64_t n);

// The count with thousands separators and the trimmed noun; with a count
// of 1 a plural "s" (not "ss") is dropped: "1 point", "2 points", "1 boss".
std::string format_count_noun(std::int64_t count, std::string_view noun);

// The plain count, a space, and the singular for 1, else the plural:
// "1 point", "2 points".
std::string format_count_words(std::uint64_t count, std::string_view singular, std::string_view plural);

// "less than a minute", "5 minutes", "1 hour, 30 minutes", "2 days",
// "1 month, 10 days", "1 year, 1 month"; negative counts as 0.
std::string format_duration_words(std::int64_t ms);

}  // namespace corvalith::core
