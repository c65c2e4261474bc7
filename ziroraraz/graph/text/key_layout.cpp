/*
 * Turns a layout text into rows of keys and a single key into a short label. parse_key_layout cuts
 * the text at slashes into rows and at white space into tokens, and passes every token but "_" to
 * parse_key_name, which knows fixed names, letters and digits. The first unknown token ends the
 * parse with an error, so a caller gets a whole layout or none.
 */
#include "ziroraraz/graph/text/key_layout.hpp"

#include <array>

#include "base/text/whitespace.hpp"

namespace corvalith::ziroraraz {
namespace {

struct KeyName {
  std::string_view name;
  KeyKind kind;
};

// Names are matched against an upper-cased token, so an entry with a lower-case ASCII letter here
// would never be found. Several names may share one kind, and the arrow entries are UTF-8 bytes.
constexpr std::array kNames = {
    KeyName{"SPACE", KeyKind::Space},        KeyName{"SHIFT", KeyKind::Shift},
    KeyName{"CTRL", KeyKind::Ctrl},          KeyName{"CONTROL", KeyKind::Ctrl},
    KeyName{"ALT", KeyKind::Alt},            KeyName{"OPTION", KeyKind::Alt},
    KeyName{"TAB", KeyKind::Tab},            KeyName{"ESC", KeyKind::Esc},
    KeyName{"ESCAPE", KeyKind::Esc},         KeyName{"ENTER", KeyKind::Enter},
    KeyName{"RETURN", KeyKind::Enter},       KeyName{"UP", KeyKind::Up},
    KeyName{"\xE2\x86\x91", KeyKind::Up},    KeyName{"DOWN", KeyKind::Down},
    KeyName{"\xE2\x86\x93", KeyKind::Down},  KeyName{"LEFT", KeyKind::Left},
    KeyName{"\xE2\x86\x90", KeyKind::Left},  KeyName{"RIGHT", KeyKind::Right},
    KeyName{"\xE2\x86\x92", KeyKind::Right}, KeyName{"LMB", KeyKind::LeftButton},
    KeyName{"MOUSE1", KeyKind::LeftButton},  KeyName{"RMB", KeyKind::RightButton},
    KeyName{"MOUSE2", KeyKind::RightButton}, KeyName{"MMB", KeyKind::MiddleButton},
    KeyName{"MOUSE3", KeyKind::MiddleButton},
};

}  // namespace

std::optional<OverlayKey> parse_key_name(std::string_view token) {
  std::string upper(token);
  for (auto& c : upper) {
    // Only ASCII letters change, so the bytes of a UTF-8 arrow pass through intact, whatever the
    // locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& n : kNames) {
    if (n.name == upper) return OverlayKey{n.kind, 0};
  }
  if (upper.size() == 1) {
    const char c = upper[0];
    // The upper-cased character is the code, so "w" and "W" give equal keys.
    if (c >= 'A' && c <= 'Z') return OverlayKey{KeyKind::Letter, c};
    if (c >= '0' && c <= '9') return OverlayKey{KeyKind::Digit, c};
  }
  return std::nullopt;
}

std::expected<KeyLayout, std::string> parse_key_layout(std::string_view text) {
  KeyLayout layout;
  std::size_t keys = 0;
  std::size_t start = 0;
  // With a slash at the very end, start equals the size; substr then gives an empty row, which is
  // dropped below.
  while (start <= text.size()) {
    const auto slash = text.find('/', start);
    const auto row_text = text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
    KeyRow row;
    for (const auto& token : base::split_white_space(row_text)) {
      if (token == "_") {
        // Spacers aren't counted as keys, but a row of spacers alone is kept.
        row.emplace_back(std::nullopt);
        continue;
      }
      auto key = parse_key_name(token);
      if (!key) return std::unexpected("\"" + std::string(token) + "\" isn't a key the overlay knows");
      row.emplace_back(*key);
      ++keys;
    }
    if (!row.empty()) layout.push_back(std::move(row));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (keys == 0) return std::unexpected(std::string("the layout names no keys"));
  // The limit is on keys over all rows together, so 24 pass and 25 are refused.
  if (keys > kMostOverlayKeys) return std::unexpected("a layout shows up to " + std::to_string(kMostOverlayKeys) + " keys");
  return layout;
}

std::string key_label(const OverlayKey& key) {
  switch (key.kind) {
    case KeyKind::Letter:
    case KeyKind::Digit:
      return std::string(1, static_cast<char>(key.code));
    case KeyKind::Space: return "Space";
    case KeyKind::Shift: return "Shift";
    case KeyKind::Ctrl: return "Ctrl";
    case KeyKind::Alt: return "Alt";
    case KeyKind::Tab: return "Tab";
    case KeyKind::Esc: return "Esc";
    case KeyKind::Enter: return "Enter";
    case KeyKind::Up: return "\xE2\x86\x91";
    case KeyKind::Down: return "\xE2\x86\x93";
    case KeyKind::Left: return "\xE2\x86\x90";
    case KeyKind::Right: return "\xE2\x86\x92";
    // Mouse labels look like letter labels: parsing "L" gives the letter, not the left button, so
    // labels can't stand in for key names.
    case KeyKind::LeftButton: return "L";
    case KeyKind::RightButton: return "R";
    case KeyKind::MiddleButton: return "M";
  }
  return {};
}

}  // namespace corvalith::ziroraraz
