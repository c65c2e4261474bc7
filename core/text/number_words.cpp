#include "core/text/number_words.hpp"

#include <fmt/format.h>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

namespace {

std::string unit(std::int64_t n, std::string_view singular) {
  return fmt::format("{} {}{}", n, singular, n == 1 ? "" : "s");
}

}  // namespace

std::string format_thousands_unsigned(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string format_compact_number(std::uint64_t n) {
  constexpr struct {
    std::uint64_t size;
    char unit;
  } kUnits[] = {{1'000'000'000'000ULL, 'T'}, {1'000'000'000ULL, 'B'}, {1'000'000ULL, 'M'}, {1'000ULL, 'K'}};
  for (const auto& u : kUnits) {
    if (n < u.size) continue;
    const std::uint64_t whole = n / u.size;
    const std::uint64_t tenth = (n % u.size) / (u.size / 10);
    std::string out = std::to_string(whole);
    if (tenth != 0) out += "." + std::to_string(tenth);
    return out + u.unit;
  }
  return std::to_string(n);
}

std::string format_thousands(std::int64_t n) {
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return (n < 0 ? "-" : "") + format_thousands_unsigned(magnitude);
}

std::string format_count_noun(std::int64_t count, std::string_view noun) {
  std::string_view n = base::trim(noun);
  if (count == 1 && base::count_chars(n) > 1 && n.ends_with('s') && !n.ends_with("ss")) n.remove_suffix(1);
  return fmt::format("{} {}", format_thousands(count), n);
}

std::string format_count_words(std::uint64_t count, std::string_view singular, std::string_view plural) {
  return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

std::string format_duration_words(std::int64_t ms) {
  constexpr std::int64_t kMinute = 60'000, kHour = 3'600'000, kDay = 86'400'000;
  if (ms < 0) ms = 0;
  if (ms < kMinute) return "less than a minute";
  if (ms < kHour) return unit(ms / kMinute, "minute");
  if (ms < kDay) {
    const std::int64_t minutes = ms % kHour / kMinute;
    return minutes == 0 ? unit(ms / kHour, "hour") : unit(ms / kHour, "hour") + ", " + unit(minutes, "minute");
  }
  const std::int64_t days = ms / kDay;
  if (ms < 30 * kDay) {
    const std::int64_t hours = ms % kDay / kHour;
    return hours == 0 ? unit(days, "day") : unit(days, "day") + ", " + unit(hours, "hour");
  }
  if (ms < 365 * kDay) {
    const std::int64_t left = days % 30;
    return left == 0 ? unit(days / 30, "month") : unit(days / 30, "month") + ", " + unit(left, "day");
  }
  const std::int64_t left = days % 365;
  return left >= 30 ? unit(days / 365, "year") + ", " + unit(left / 30, "month") : unit(days / 365, "year");
}

}  // namespace corvalith::core
