/*
 * Reads two kinds of user input for text sources: a JSON settings object into a TextStyle, and a
 * wall-clock time into an instant. The settings reader is lenient, putting defaults in place of
 * what it can't use, while the countdown reader answers bad input with an error that quotes it.
 * Neither keeps state between calls, though the countdown depends on the process's time zone.
 */
#include "ziroraraz/graph/text/text_settings.hpp"

#include <ctime>

#include "base/text/whitespace.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {

TextStyle read_text_settings(std::string_view kind, const json::Value& s) {
  TextStyle t;
  std::uint64_t flags = 0;
  if (const auto* font = member(s, "font"); font != nullptr && font->is_object()) {
    t.face = setting_text_or_empty(*font, "face");
    t.size = setting_number(*font, "size", 48);
    flags = setting_unsigned(*font, "flags").value_or(0) & 0xFF;
  }
  // Bit 0 is bold and bit 1 italic, so flags of 3 give both.
  t.bold = (flags & 1) != 0;
  t.italic = (flags & 2) != 0;
  // Kinds with this prefix have one colour and no gradient; the others have two, and a gradient
  // only where these differ.
  if (kind.size() >= 12 && kind.starts_with("text_gdiplus")) {
    const auto c = setting_unsigned(s, "color");
    t.color1 = c ? static_cast<std::uint32_t>(*c) : 0xFFFFFFFF;
    t.color2 = c ? t.color1 : (member(s, "color") == nullptr ? 0xFFFFFFFF : 0);
    t.gradient = false;
  } else {
    t.color1 = setting_color(s, "color1", 0xFFFFFFFF);
    t.color2 = setting_color(s, "color2", 0xFFFFFFFF);
    t.gradient = t.color1 != t.color2;
  }
  t.outline = setting_bool_or(s, "outline", false);
  t.drop_shadow = setting_bool_or(s, "drop_shadow", false);
  if (setting_bool(s, "word_wrap") == std::optional<bool>(true)) {
    t.wrap_width = static_cast<std::uint32_t>(setting_unsigned(s, "custom_width").value_or(0) & 0xFFFFFFFFULL);
    // Wrapping needs a width: word_wrap with custom_width missing or 0 leaves the text unwrapped.
    t.wrap = t.wrap_width != 0;
  }
  const auto align = setting_text_or_empty(s, "align");
  t.align = align == "center" ? 1 : align == "right" ? 2 : 0;
  const auto opacity = setting_unsigned(s, "bk_opacity").value_or(0);
  if (opacity != 0) {
    const auto pct = std::min<std::uint64_t>(opacity, 100);
    // Percent becomes a byte rounded to nearest: 50 gives (12750 + 50) / 100 = 128, and 100 gives
    // 255.
    const auto alpha = static_cast<std::uint32_t>((pct * 255 + 50) / 100);
    const auto rgb = static_cast<std::uint32_t>(setting_unsigned(s, "bk_color").value_or(0) & 0xFFFFFF);
    t.background = true;
    t.background_color = (alpha << 24) | rgb;
    t.margin = 12;
  }
  return t;
}

std::expected<std::int64_t, std::string> countdown_target_ms(std::string_view text, std::int64_t now_ms) {
  const auto refuse = [&] {
    return std::unexpected("a countdown time is written like 21:30, not \"" + std::string(text) + "\"");
  };
  const auto t = base::trim(text);
  const auto colon = t.find(':');
  // One or two digits must stand on each side of the colon, so "9:5" is read as 09:05. This also
  // keeps the digit sums far from overflow.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || t.size() - colon - 1 == 0 ||
      t.size() - colon - 1 > 2) {
    return refuse();
  }
  auto digits = [](std::string_view d, int& out) {
    out = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  int hours = 0;
  int minutes = 0;
  if (!digits(t.substr(0, colon), hours) || !digits(t.substr(colon + 1), minutes) || hours > 23 || minutes > 59) {
    return refuse();
  }
  const std::time_t now_s = static_cast<std::time_t>(now_ms / 1000);
  std::tm local{};
  if (localtime_r(&now_s, &local) == nullptr) return refuse();
  // Today's reading is tried first, then tomorrow's if today's isn't later than now.
  for (int day = 0; day < 2; ++day) {
    std::tm want = local;
    // mktime normalises the date, so day 32 of a 31-day month becomes the 1st of the next.
    want.tm_mday += day;
    want.tm_hour = hours;
    want.tm_min = minutes;
    want.tm_sec = 0;
    // -1 lets mktime decide whether summer time applies.
    want.tm_isdst = -1;
    // A repeated hour takes the earlier instant: try standard time's reading first.
    std::tm probe = want;
    const std::time_t at = std::mktime(&probe);
    if (at == static_cast<std::time_t>(-1)) return refuse();
    if (probe.tm_hour != hours || probe.tm_min != minutes) return refuse();  // skipped at a clock change
    std::tm other = want;
    // The opposite flag gives the other reading of a repeated hour. On ordinary days mktime shifts
    // the hour or fails, and the check below discards it.
    other.tm_isdst = probe.tm_isdst > 0 ? 0 : 1;
    std::time_t earliest = at;
    if (const std::time_t alt = std::mktime(&other);
        alt != static_cast<std::time_t>(-1) && other.tm_hour == hours && other.tm_min == minutes && alt < earliest) {
      earliest = alt;
    }
    // Strictly later: at exactly 21:30:00.000, "21:30" means tomorrow.
    if (static_cast<std::int64_t>(earliest) * 1000 > now_ms) {
      if (earliest < 0) return refuse();
      return static_cast<std::int64_t>(earliest) * 1000;
    }
  }
  return refuse();
}

}  // namespace corvalith::ziroraraz
