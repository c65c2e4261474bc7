// The input overlay's key layout: rows of keys and spacers, parsed from a text such
// as "_ W _ / A S D / Shift Space".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::ziroraraz {

enum class KeyKind : std::int32_t {
  Letter = 0,
  Digit = 1,
  Space = 2,
  Shift = 3,
  Ctrl = 4,
  Alt = 5,
  Tab = 6,
  Esc = 7,
  Enter = 8,
  Up = 9,
  Down = 10,
  Left = 11,
  Right = 12,
  LeftButton = 13,
  RightButton = 14,
  MiddleButton = 15,
};

struct OverlayKey {
  KeyKind kind = KeyKind::Letter;
  std::int32_t code = 0;  // the upper-cased character for Letter and Digit, unused otherwise
  // Two keys match when of one kind; the code takes part only for letters and digits.
  friend bool operator==(const OverlayKey& a, const OverlayKey& b) {
    if (a.kind != b.kind) return false;
    return (a.kind != KeyKind::Letter && a.kind != KeyKind::Digit) || a.code == b.code;
  }
};

// A spacer is an absent key.
using KeyRow = std::vector<std::optional<OverlayKey>>;
using KeyLayout = std::vector<KeyRow>;

inline constexpr std::size_t kMostOverlayKeys = 24;

[[nodiscard]] std::optional<OverlayKey> parse_key_name(std::string_view token);
[[nodiscard]] std::expected<KeyLayout, std::string> parse_key_layout(std::string_view text);
[[nodiscard]] std::string key_label(const OverlayKey& key);

}  // namespace corvalith::ziroraraz
