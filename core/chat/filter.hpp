// The chat filter settings' check before they are stored, and the edits of
// the program's own ban list (adding a ban once per user, lifting a user's
// bans by platform id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/chat/ban_list.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// What is wrong with chat filter settings, by field.
enum class FilterProblem : std::uint8_t {
  TimeoutRange,      // "timeout_seconds: must be between 1 second and 14 days."
  TooManyWords,      // "words.list: up to 2,000 words or phrases."
  LongWord,          // "words.list: each word or phrase can be up to 100 characters."
  Domains,           // "links.allow_domains: up to 200 domains of up to 253 characters."
  CapsPercent,       // "caps.max_percent: must be between 1 and 100."
  CapsMinLength,     // "caps.min_length: must be 500 or less."
  SymbolsPercent,    // "symbols.max_percent: must be between 1 and 100."
  EmotesMax,         // "emotes.max: must be between 1 and 500."
};
[[nodiscard]] std::string_view to_text(FilterProblem problem) noexcept;

[[nodiscard]] std::optional<FilterProblem> validate_filter_config(const FilterConfig& config);

// Appends the entry unless the same user is already banned on its platform:
// the same id, or (where one side has no id) the same login ignoring ASCII
// case. The earlier entry is kept as it was.
void ban_list_add(BanList& list, BanEntry entry);

// Removes every entry of that platform with exactly that user id; entries
// without an id are never removed here. True when one was.
bool ban_list_remove_user(BanList& list, Platform platform, std::string_view user_id);

}  // namespace corvalith::core
